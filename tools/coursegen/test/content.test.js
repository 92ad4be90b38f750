// What the course teaches: stroke order against the second source and its decisions, and the review
// file's rows.
//   node --test tools/coursegen/test
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { strokeOrder, firstRun } = require('../lib/bishun');
const { parseReview } = require('../lib/review');
const { rawStrokeData } = require('../lib/course');

// Medians in hanzi-writer's box (y up, top at 900): a 横 across the top, a long 撇 from the top down
// to the left, a 竖; each with a brush entry where the real data has one.
const HENG = [[150, 700], [500, 710], [850, 730]];
const PIE = [[480, 860], [500, 830], [490, 600], [350, 300], [150, 100]];
const SHU = [[400, 500], [402, 300], [405, 100]];
const reversed = (m) => [...m].reverse();
const decide = (rows) => new Map(rows.map(([c, order]) => [c, { order: order && order.map((v) => v - 1), ground: 'ground' }]));

test('stroke order: a character whose sources part needs a decision, and the decision must be an order', () => {
  const cases = [
    { name: 'the sources agree', medians: [HENG, PIE, SHU], names: ['横', '撇', '竖'], decisions: [], fault: null },
    { name: 'two strokes swapped, undecided', medians: [PIE, HENG, SHU], names: ['横', '撇', '竖'], decisions: [], fault: /undecided.*part at stroke 1/ },
    { name: 'a stroke written backwards', medians: [reversed(HENG), PIE, SHU], names: ['横', '撇', '竖'], decisions: [], fault: /undecided/ },
    { name: 'a stroke more than the second source', medians: [HENG, PIE, SHU], names: ['横', '撇'], decisions: [], fault: /undecided.*3 strokes/ },
    { name: 'swapped and decided', medians: [PIE, HENG, SHU], names: ['横', '撇', '竖'], decisions: [['字', [2, 1, 3]]], fault: null },
    { name: 'kept by a decision', medians: [PIE, HENG, SHU], names: ['横', '撇', '竖'], decisions: [['字', null]], fault: null },
    { name: 'a decided order that names a stroke twice', medians: [PIE, HENG, SHU], names: ['横', '撇', '竖'], decisions: [['字', [2, 2, 3]]], fault: /not an order of its 3 strokes/ },
    { name: 'a decided order short of a stroke', medians: [PIE, HENG, SHU], names: ['横', '撇', '竖'], decisions: [['字', [2, 1]]], fault: /not an order/ },
  ];
  for (const { name, medians, names, decisions, fault } of cases) {
    const { faults } = strokeOrder('字', medians, decide(decisions), names);
    if (fault) assert.ok(faults.some((f) => fault.test(f)), `${name}: ${faults.join('; ') || 'no fault'}`);
    else assert.deepStrictEqual(faults, [], name);
  }
});

test('stroke order: a run is read past the brush entry, on the real data', () => {
  // 米's second stroke enters down and to the right, then runs down to the left (a 撇); 游's sixth,
  // 横折钩, starts with a short 横 that sags a little and must not be taken for an entry.
  assert.strictEqual(firstRun(rawStrokeData('米').medians[1]).kind, 'P');
  assert.strictEqual(firstRun(rawStrokeData('游').medians[5]).kind, 'H');
  // 右 as the data draws it, 横 first: the second source says the same, so only the review file's
  // decision (撇 first) changes it.
  const raw = rawStrokeData('右').medians;
  assert.deepStrictEqual(strokeOrder('右', raw, new Map()).faults, []);
});

test('the review file: every row has what is taken and its ground, once', () => {
  const head = 'char\twhat\ttaken\tground';
  const cases = [
    { text: `${head}\n右\tstroke order\t2 1 3 4 5\t撇 first\n`, error: null },
    { text: `${head}\n右\tstroke order\t2 1 3 4 5\t\n`, error: /needs what is taken and its ground/ },
    { text: `${head}\n右\tstroke order\t2 1 3 4 5\ta\n右\tstroke order\t=\tb\n`, error: /decided twice/ },
    { text: `${head}\n右\tcolour\t红\ta\n`, error: /unknown kind/ },
    { text: 'char\twhat\n', error: /header/ },
  ];
  for (const { text, error } of cases) {
    if (error) assert.throws(() => parseReview(text), error);
    else assert.strictEqual(parseReview(text).length, 1);
  }
});
