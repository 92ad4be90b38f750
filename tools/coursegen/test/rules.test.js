// The course tools' own rules: the course order, the lesson's stroke rule as the tools simulate it,
// and the marker placement that keeps a character's strokes apart.
//   node --test tools/coursegen/test
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { orderCourse, orderFaults, NUMBERS } = require('../lib/order');
const Rule = require('../lib/rule');
const { strokeData } = require('../lib/course');
const { parseOutline, toSheet } = require('../lib/geometry');
const { buildStroke, separateStrokes } = require('../lib/strokes');

// A made-up course: characters named by letters, with their strokes and groups given here.
function course(table) {
  const strokes = new Map();
  const groups = new Map();
  for (const [c, n, g] of table) { strokes.set(c, n); groups.set(c, g); }
  return { chars: table.map((s) => s[0]), strokes: (c) => strokes.get(c), groupOf: (c) => groups.get(c) };
}
const numbers = NUMBERS.map((c, i) => [c, i < 3 ? i + 1 : 4, 'number']);
const seen = (n, strokes) => Array.from({ length: n }, (_, i) => [`s${i}`, strokes(i), 'seen']);
const grammar = (n, strokes) => Array.from({ length: n }, (_, i) => [`g${i}`, strokes(i), 'function']);

test('a course in order keeps every rule', () => {
  const c = course([...numbers, ...seen(140, (i) => 2 + Math.floor(i / 25)), ...grammar(25, () => 3)]);
  assert.deepStrictEqual(orderFaults(c.chars, c.strokes, c.groupOf), []);
});

test('each broken rule is reported', () => {
  const base = [...numbers, ...seen(140, (i) => 2 + Math.floor(i / 25)), ...grammar(25, () => 3)];
  const cases = [
    { name: 'numbers split', edit: (s) => [s[0], s[1], s[10], ...s.slice(2, 10), ...s.slice(11)], fault: /do not open the course/ },
    { name: 'grammar word early', edit: (s) => [...s.slice(0, 119), s[s.length - 1], ...s.slice(119, -1)], fault: /function word\) at 120/ },
    { name: 'hard character on an easy page', edit: (s) => s.map((e, i) => (i === 30 ? [e[0], 14, e[2]] : e)), fault: /has 14 strokes/ },
    { name: 'fewer strokes later on a page', edit: (s) => s.map((e, i) => (i === 40 ? [e[0], 2, e[2]] : e)), fault: /after/ },
    { name: 'a picturable character after the first grammar word', edit: (s) => [...s.slice(0, 149), ...s.slice(150), s[149]], fault: /s139 \(seen word\) at 175, after the first grammar word/ },
    { name: 'grammar words starting inside a page', edit: (s) => [...s.slice(0, 145), ...s.slice(150, 155), ...s.slice(145, 150), ...s.slice(155)], fault: /start at 146, inside page 6/ },
    { name: 'a character of no group', edit: (s) => s.map((e, i) => (i === 50 ? [e[0], e[1], undefined] : e)), fault: /belongs to no group/ },
  ];
  for (const { name, edit, fault } of cases) {
    const c = course(edit(base));
    const faults = orderFaults(c.chars, c.strokes, c.groupOf);
    assert.ok(faults.some((f) => fault.test(f)), `${name}: ${faults.join('; ') || 'no fault'}`);
  }
});

test('the order does not depend on the order of its input', () => {
  const c = course([...grammar(30, (i) => 2 + (i % 5)), ...seen(165, (i) => 1 + ((i * 7) % 13)), ...numbers]);
  const frequency = (ch) => ch.length;
  const once = orderCourse(c.chars, c.strokes, frequency, c.groupOf);
  const shuffled = [...c.chars].reverse();
  assert.deepStrictEqual(orderCourse(shuffled, c.strokes, frequency, c.groupOf), once);
  assert.deepStrictEqual(orderFaults(once, c.strokes, c.groupOf), []);
  assert.strictEqual(once.slice(0, 10).join(''), NUMBERS.join(''));
});

test('the stroke rule: every marker, not much longer than the stroke, no tap on a long stroke', () => {
  const line = (from, to, n = 40) => Array.from({ length: n + 1 }, (_, k) => [
    from[0] + ((to[0] - from[0]) * k) / n, from[1] + ((to[1] - from[1]) * k) / n]);
  const long = [{ type: 0, centre: [100, 100] }, { type: 1, centre: [200, 100] }, { type: 2, centre: [300, 100] }];
  const dot = [{ type: 0, centre: [100, 100] }, { type: 2, centre: [130, 110] }];
  const zigzag = [];
  for (let k = 0; k < 12; k++) zigzag.push([100 + (k % 2) * 200, 100 + (k % 3) * 20]);
  const cases = [
    { name: 'the stroke', markers: long, trace: line([95, 102], [305, 98]), pass: true },
    { name: 'a wobble within the boxes', markers: long, trace: [[100, 60], [200, 150], [300, 60]], pass: true },
    { name: 'missing the end', markers: long, trace: line([100, 100], [200, 100]), pass: false },
    { name: 'a scribble over every marker', markers: long, trace: zigzag, pass: false },
    { name: 'a dot tapped', markers: dot, trace: [[110, 104], [118, 106]], pass: true },
    { name: 'a long stroke tapped', markers: [{ type: 0, centre: [100, 100] }, { type: 2, centre: [190, 100] }], trace: [[145, 100], [150, 100]], pass: false },
    { name: 'hints are never needed', markers: [...dot, { type: 3, centre: [600, 600] }], trace: line([100, 100], [130, 110], 4), pass: true },
  ];
  for (const { name, markers, trace, pass } of cases) {
    assert.strictEqual(Rule.accepts(markers, Rule.reports(trace, 5)), pass, name);
  }
});

// 影: its third 彡 stroke's short sweeps lie along each other, the case that needs markers moved.
test('no other stroke of a character passes, and each stroke still passes itself', () => {
  const data = strokeData('影');
  const build = () => data.strokes.map((d, i) => {
    const outline = parseOutline(d);
    return { outline, ...buildStroke(outline, data.medians[i]) };
  });
  const centres = (guides) => guides.map((g) => ({
    type: g.type, centre: [2 * g.position[0] + (g.type === 3 ? 60 : 40), 2 * (g.position[1] - 84) + (g.type === 3 ? 60 : 40)] }));
  const lines = data.medians.map((m) => m.map(toSheet));
  const passing = (strokes) => {
    const pairs = [];
    strokes.forEach((s, i) => lines.forEach((l, j) => {
      if (i !== j && Rule.accepts(centres(s.guides), Rule.reports(l, 5))) pairs.push(`${i + 1}<-${j + 1}`);
    }));
    return pairs;
  };
  const plain = build();
  assert.ok(passing(plain).length > 0, 'the fixture should need separating');
  const separated = build();
  assert.deepStrictEqual(separateStrokes(separated, separated.map((s) => s.outline), data.medians), []);
  assert.deepStrictEqual(passing(separated), []);
  separated.forEach((s, i) => assert.ok(Rule.accepts(centres(s.guides), Rule.reports(lines[i], 25)), `stroke ${i + 1}`));
});
