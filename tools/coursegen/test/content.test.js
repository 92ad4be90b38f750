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

const { cardFaults, sandhiTone, pictureFaults } = require('../lib/content');
const { cardWords } = require('../lib/cedict');
const { readingFaults } = require('../lib/readings');

test('一 and 不 are marked by one rule', () => {
  const cases = [
    ['一个', [1, 4], 0, 2], ['一起', [1, 3], 0, 4], ['一天', [1, 1], 0, 4], ['一样', [1, 4], 0, 2],
    ['第一', [4, 1], 1, 1], ['十一', [2, 1], 1, 1], ['一月', [1, 4], 0, 1], ['统一', [3, 1], 1, 1],
    ['不是', [4, 4], 0, 2], ['不好', [4, 3], 0, 4], ['不能', [4, 2], 0, 4], ['对不起', [4, 5, 3], 1, null],
  ];
  for (const [word, tones, at, want] of cases) assert.strictEqual(sandhiTone([...word], tones, at), want, word);
});

test('card words: the dictionary\'s pinyin with its neutral tones, 一 and 不 by the rule, names found', () => {
  const read = (char, pinyin, words) => cardWords({ char, pinyin, words }).map((w) => `${w.word} ${w.pinyin}${w.name ? ' name' : ''}`);
  assert.deepStrictEqual(read('字', 'zì', '名字 写字'), ['名字 míngzi', '写字 xiězì']);
  assert.deepStrictEqual(read('候', 'hòu', '时候'), ['时候 shíhou']);
  assert.deepStrictEqual(read('个', 'gè', '一个'), ['一个 yíge']);
  assert.deepStrictEqual(read('是', 'shì', '不是'), ['不是 búshì']);
  assert.deepStrictEqual(read('起', 'qǐ', '一起'), ['一起 yìqǐ']);
  assert.deepStrictEqual(read('江', 'jiāng', '长江'), ['长江 chángjiāng name']);
});

test('the check fails on each kind of card fault', () => {
  const card = (char, word, syllables, extra = {}) => ({ char, word, syllables, ...extra });
  const cases = [
    { name: 'a good card', cards: [card('个', '一个', ['yí', 'ge'], { tones: [1, 4] })], fault: null },
    { name: '一个 marked two ways', cards: [card('个', '一个', ['yí', 'gè'], { tones: [1, 4] }), card('只', '一个', ['yī', 'gè'], { tones: [1, 4] })], fault: /reads yígè on 个's card/ },
    { name: '一 unmarked', cards: [card('个', '一个', ['yī', 'gè'], { tones: [1, 4] })], fault: /一 is not marked by the rule/ },
    { name: '不 unmarked', cards: [card('是', '不是', ['bù', 'shì'], { tones: [4, 4] })], fault: /不 is not marked/ },
    { name: 'a blocked word', cards: [card('手', '杀手', ['shā', 'shǒu'], { tones: [1, 3] })], fault: /holds 杀/ },
    { name: 'a word on the list', cards: [card('梅', '梅毒', ['méi', 'dú'], { tones: [2, 2] })], fault: /holds 毒/ },
    { name: 'a word by its meaning', cards: [card('刺', '刺客', ['cì', 'kè'], { tones: [4, 4], meanings: ['assassin; murderer'] })], fault: /means "assassin/ },
    { name: 'a word a child does not say', cards: [card('己', '知己', ['zhī', 'jǐ'], { tones: [1, 3] })], fault: /not a word a child says/ },
    { name: 'a name', cards: [card('长', '长江', ['cháng', 'jiāng'], { tones: [2, 1], name: true })], fault: /a name/ },
    { name: 'another sense', cards: [card('会', '开会', ['kāi', 'huì'], { tones: [1, 4] })], fault: /another sense/ },
    { name: 'an old glyph', cards: [card('正', '真正', ['zhēn', 'zhèng'], { tones: [1, 4] })], fault: /old form/ },
  ];
  for (const { name, cards, fault } of cases) {
    const faults = cardFaults(cards, (c) => c.tones);
    if (fault) assert.ok(faults.some((f) => fault.test(f)), `${name}: ${faults.join('; ') || 'no fault'}`);
    else assert.deepStrictEqual(faults, [], name);
  }
});

test('the check fails on pictures a child would name alike', () => {
  const row = (char, gloss, emoji) => ({ char, gloss, emoji });
  const cases = [
    { name: 'different things', rows: [row('手', 'hand', '✋'), row('火', 'fire', '🔥')], fault: null },
    { name: 'one meaning, one picture', rows: [row('足', 'foot', '🦶'), row('脚', 'foot', '🦶')], fault: null },
    { name: 'the same picture', rows: [row('目', 'eye', '👁'), row('看', 'look', '👁')], fault: /share the picture/ },
    { name: 'two hands', rows: [row('五', 'five', '🖐'), row('手', 'hand', '✋')], fault: /look alike: an open hand/ },
    { name: 'two books', rows: [row('书', 'book', '📕'), row('读', 'read', '📖')], fault: /look alike: books/ },
    { name: 'a word card beside a picture', rows: [row('书', 'book', '📕'), row('读', 'read', '')], fault: null },
    { name: 'a colour square for its colour', rows: [row('红', 'red', '🟥'), row('黄', 'yellow', '🟨')], fault: null },
    { name: 'a colour square for something else', rows: [row('土', 'earth, soil', '🟫')], fault: /shows the brown square/ },
  ];
  for (const { name, rows, fault } of cases) {
    const faults = pictureFaults(rows);
    if (fault) assert.ok(faults.some((f) => fault.test(f)), `${name}: ${faults.join('; ') || 'no fault'}`);
    else assert.deepStrictEqual(faults, [], name);
  }
});

test('the check fails on a reading that is neither the rule\'s nor listed with a reason', () => {
  // 绩 as Unihan has it: the general list reads it jì, kHanyuPinlu counts only the rare jī.
  const unihan = new Map([['绩', { kTGHZ2013: '159.090:jì', kHanyuPinlu: 'jī(132)', kCantonese: 'zik1' }],
    ['更', { kTGHZ2013: '112.090:gēng 113.110:gèng', kHanyuPinlu: 'gèng(1405) gēng(27)', kCantonese: 'gang1' }],
    // 长 taught as zhǎng (grow): Cantonese zoeng2 as in 长大, where the character alone reads coeng4.
    ['长', { kTGHZ2013: '001.001:zhǎng', kHanyuPinlu: 'zhǎng(10)', kCantonese: 'coeng4 zoeng2' }],
    // 坏 stands for 壞 (waai6); to-jyutping reads the simplified form as 坯 (pui1).
    ['坏', { kTGHZ2013: '001.002:huài', kHanyuPinlu: 'huài(10)', kCantonese: 'waai6', kTraditionalVariant: 'U+58DE' }],
    // 豆 is dau6; to-jyutping says it dau2, the tone a word changes it to.
    ['豆', { kTGHZ2013: '001.003:dòu', kHanyuPinlu: 'dòu(10)', kCantonese: 'dau6' }]]);
  const listed = [{ char: '绩', what: 'pinyin', taken: 'jī', ground: 'ground' }];
  const cases = [
    { name: 'the rule', rows: [{ char: '绩', pinyin: 'jì', jyutping: 'zik1', words: '成绩' }], review: [], fault: null },
    { name: 'a rare reading', rows: [{ char: '绩', pinyin: 'jī', jyutping: 'zik1', words: '成绩' }], review: [], fault: /pinyin jī: the rule gives jì, and review.tsv lists no reason/ },
    { name: 'a rare reading listed', rows: [{ char: '绩', pinyin: 'jī', jyutping: 'zik1', words: '成绩' }], review: listed, fault: null },
    { name: 'the sense taught in Cantonese', rows: [{ char: '更', pinyin: 'gèng', jyutping: 'gang3', words: '更加' }], review: [], fault: null },
    { name: 'the sense of the card word, not of the character alone', rows: [{ char: '长', pinyin: 'zhǎng', jyutping: 'zoeng2', words: '长大' }], review: [], fault: null },
    { name: 'a simplified form read as the traditional one it stands for', rows: [{ char: '坏', pinyin: 'huài', jyutping: 'waai6', words: '坏人' }], review: [], fault: null },
    { name: 'a changed tone is not the character\'s', rows: [{ char: '豆', pinyin: 'dòu', jyutping: 'dau6', words: '豆子' }], review: [], fault: null },
    { name: 'another sense in Cantonese', rows: [{ char: '更', pinyin: 'gèng', jyutping: 'gang1', words: '更加' }], review: [], fault: /jyutping gang1: the rule gives gang3/ },
  ];
  for (const { name, rows, review, fault } of cases) {
    const faults = readingFaults(rows, unihan, review);
    if (fault) assert.ok(faults.some((f) => fault.test(f)), `${name}: ${faults.join('; ') || 'no fault'}`);
    else assert.deepStrictEqual(faults, [], name);
  }
});

test('a character that left the course keeps its key, and no other takes it', () => {
  const { validate } = require('../lib/course');
  const row = (char, key) => ({ char, key, stem: key.replace(/_cn.*$/, ''), pinyin: 'yǐng', jyutping: 'jing2', emoji: '', words: `${char}子` });
  const retired = new Map([['影', 'ying3_cn']]);
  assert.doesNotThrow(() => validate([row('影', 'ying3_cn')], 'table', retired));
  assert.throws(() => validate([row('影', 'ying3_2_cn')], 'table', retired), /its key is ying3_cn/);
  assert.throws(() => validate([row('颖', 'ying3_cn')], 'table', retired), /ying3 is 影's/);
});
