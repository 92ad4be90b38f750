#!/usr/bin/env node
// Drafts the larger course's table: the shipped course (course.tsv, in its order) and after it the
// most used characters of the 2013 general list (Unihan kTGHZ2013, simplified forms with stroke data,
// ranked by kHanyuPinlu counts) up to COUNT, ordered by lib/order.js's bands. Readings follow rules,
// and every disagreement between the sources is listed in REVIEW for a person to look at:
//   Mandarin: the reading most used in kHanyuPinlu, else pinyin-pro's; compared with kMandarin and the
//     general list's own readings (kTGHZ2013);
//   Cantonese: to-jyutping's when Unihan's kCantonese lists it (or lists none), else kCantonese's first;
//   a character without a card word (lib/cedict.js), without any reading, or with two strokes that its
//   markers cannot tell apart (lib/strokes.js) is left out, and listed.
// Each further character gets a word card; keys continue the shipped course's numbering.
//   node large.js TABLE REVIEW [COUNT]
'use strict';
const fs = require('fs');
const path = require('path');
const { pinyin } = require('pinyin-pro');
const ToJyutping = require('to-jyutping');
const { readCourse, strokeData, rawStrokeData, readRetired, stemOf, DATA_DIR } = require('./lib/course');
const { readDecisions, strokeOrder, describe } = require('./lib/bishun');
const { loadUnihan, pinluReadings } = require('./lib/unihan');
const { asciiKey } = require('./lib/pinyin');
const { wordsWith, wordCount, cardWords } = require('./lib/cedict');
const { numbered } = require('./lib/pinyin');
const { orderExtra } = require('./lib/order');
const { buildCharacter } = require('./lib/character');
const { mandarinRule, cantoneseRule, generalReadings, override } = require('./lib/readings');
const { readReview } = require('./lib/review');
const { glossFor } = require('./lib/cedict');

const reviewed = readReview();
// Cards by hand for words the dictionary has none of: the particles a child says every day.
const HAND_CARDS = { 吗: '好吗 是吗', 吧: '好吧 走吧', 啊: '好啊 是啊', 呀: '是呀 好呀' };
const plain = (r) => r.normalize('NFD').replace(/[\u0300-\u036f]/g, '');

const [tableFile, reviewFile, countArg] = process.argv.slice(2);
if (!tableFile || !reviewFile) { console.error('usage: large.js TABLE REVIEW [COUNT]'); process.exit(2); }
const COUNT = Number(countArg) || 2500;

const shippedFile = path.join(__dirname, 'course.tsv');
const shippedLines = fs.readFileSync(shippedFile, 'utf8').split('\n').filter((l) => l.length);
const shipped = readCourse(shippedFile);
const unihan = loadUnihan();
const frequency = (c) => pinluReadings(unihan.get(c)).reduce((n, r) => n + r.count, 0);

function simplifiedElsewhere(entry, c) {
  if (!entry.kSimplifiedVariant) return false;
  return !entry.kSimplifiedVariant.split(' ').some((v) => String.fromCodePoint(parseInt(v.slice(2), 16)) === c);
}

const taken = new Set(shipped.map((r) => r.char));
const candidates = [...unihan.keys()]
  .filter((c) => /^[\u4e00-\u9fff]$/.test(c) && !taken.has(c))
  .filter((c) => unihan.get(c).kTGHZ2013 && !simplifiedElsewhere(unihan.get(c), c) && frequency(c) > 0)
  .filter((c) => fs.existsSync(path.join(DATA_DIR, `${c}.json`)))
  .sort((a, b) => frequency(b) - frequency(a) || a.codePointAt(0) - b.codePointAt(0));

const review = [['char', 'what', 'taken', 'sources'].join('\t')];
// A character that left the shipped course keeps its key (retired.tsv); no other takes its stem.
const retired = readRetired();
const usedStems = new Set([...shipped.map((r) => r.stem), ...[...retired.values()].map(stemOf)]);
const rows = [];
const usedWords = new Map(shipped.flatMap((r) => cardWords(r).map((w) => [w.word, w.pinyin])));
for (const c of candidates) {
  if (shipped.length + rows.length >= COUNT) break;
  const u = unihan.get(c);
  const pp = pinyin(c);
  const pinlu = pinluReadings(u)[0];
  const general = generalReadings(u);
  const kMandarin = (u.kMandarin || '').split(' ')[0];
  const pinyinOverride = override(reviewed, c, 'pinyin');
  const mandarin = pinyinOverride ? pinyinOverride.taken : mandarinRule(u);
  const notes = [];
  if (!mandarin) {
    review.push([c, 'left out', '-', 'no reading in the general list'].join('\t'));
    continue;
  }
  if (pinyinOverride || [pp, kMandarin, pinlu && pinlu.reading].some((r) => r && r !== mandarin)) {
    notes.push(`pinyin: general list ${general.join('/')}, pinlu ${pinlu ? pinlu.reading : '-'}, pinyin-pro ${pp}, kMandarin ${kMandarin || '-'}`
      + (pinyinOverride ? `; overridden: ${pinyinOverride.ground}` : '; the general list\'s common reading'));
    review.push([c, 'pinyin', mandarin, notes[notes.length - 1]].join('\t'));
  }
  const reading = numbered(mandarin).replace(/ü/g, 'v');
  // Two-character words first, then three-character ones, each by use, a word of characters the
  // shipped course teaches counted four times (an everyday word before a bookish one).
  const known = (w) => [...w.word].every((x) => x === c || taken.has(x));
  const score = (w) => wordCount(w.word) * (known(w) ? 4 : 1);
  const ranked = (list) => list.filter((w) => wordCount(w.word) > 0)
    .sort((a, b) => score(b) - score(a) || (a.word < b.word ? -1 : 1));
  // A word on a second card only where it reads the same there, so that no word shows two readings.
  const readAs = (word) => cardWords({ char: c, pinyin: mandarin, words: word })[0].pinyin;
  const fresh = (list) => list.filter((w) => !usedWords.has(w.word) || usedWords.get(w.word) === readAs(w.word));
  let words = HAND_CARDS[c] ? HAND_CARDS[c].split(' ').map((word) => ({ word })) : fresh(ranked(wordsWith(c, reading)));
  if (words.length < 2) words = [...words, ...fresh(ranked(wordsWith(c, reading, 3)))];
  words = words.slice(0, 2);
  if (!words.length) {
    review.push([c, 'left out', '-', `no card word read ${mandarin}`].join('\t'));
    continue;
  }
  if (words.length < 2) review.push([c, 'card', words[0].word, 'one word only'].join('\t'));
  const tj = ToJyutping.getJyutpingText(c);
  const kCantonese = (u.kCantonese || '').split(' ').filter(Boolean);
  const jyutpingOverride = override(reviewed, c, 'jyutping');
  const cantonese = jyutpingOverride ? jyutpingOverride.taken : cantoneseRule(c, words.map((w) => w.word), u);
  if (!cantonese) {
    review.push([c, 'left out', '-', `no reading (jyutping ${tj || '-'}, kCantonese ${kCantonese.join('/') || '-'})`].join('\t'));
    continue;
  }
  if (jyutpingOverride || cantonese !== kCantonese[0] || cantonese !== tj) {
    notes.push(`jyutping: in ${words[0].word} ${cantoneseRule(c, [words[0].word], u)}, to-jyutping ${tj || '-'}, kCantonese ${kCantonese.join('/') || '-'}`
      + (jyutpingOverride ? `; overridden: ${jyutpingOverride.ground}` : '; the sense taught, as the card word reads it'));
    review.push([c, 'jyutping', cantonese, notes[notes.length - 1]].join('\t'));
  }
  const { left } = buildCharacter(c);
  if (left.length) {
    review.push([c, 'left out', '-', `strokes the markers cannot tell apart: ${left.map(([i, j]) => `${j + 1} passes as ${i + 1}`).join(', ')}`].join('\t'));
    continue;
  }
  for (const w of words) if (!usedWords.has(w.word)) usedWords.set(w.word, readAs(w.word));
  const syllable = asciiKey(mandarin);
  let stem = retired.has(c) ? stemOf(retired.get(c)) : syllable;
  for (let n = 2; !retired.has(c) && usedStems.has(stem); n++) stem = `${syllable}_${n}`;
  usedStems.add(stem);
  const gloss = (glossFor(c, reading) || (u.kDefinition || '').split(/[;,]/)[0]).trim().replace(/\t/g, ' ');
  rows.push({ char: c, line: [c, `${stem}_cn`, mandarin, cantonese, gloss, '', words.map((w) => w.word).join(' '),
    notes.join('; ')].join('\t') });
}

const strokes = new Map(rows.map((r) => [r.char, strokeData(r.char).strokes.length]));
const order = orderExtra(rows.map((r) => r.char), (c) => strokes.get(c), frequency);
const lineOf = new Map(rows.map((r) => [r.char, r.line]));
// Stroke order: every character whose stroke data parts from cnchar-order, or that was checked by
// hand, with the decision of review.tsv (the check fails on one without).
const decisions = readDecisions();
for (const c of [...shipped.map((r) => r.char), ...order]) {
  const r = strokeOrder(c, rawStrokeData(c).medians, decisions);
  if (!r.disagree && !r.decision) continue;
  const taken = !r.decision ? 'UNDECIDED' : r.order ? r.order.map((v) => v + 1).join(' ') : 'as the stroke data';
  review.push([c, 'stroke order', taken, `${r.disagree ? describe(r.plain) : 'the sources agree'}${r.decision ? `; ${r.decision.ground}` : ''}`].join('\t'));
}
fs.mkdirSync(path.dirname(path.resolve(tableFile)), { recursive: true });
fs.writeFileSync(tableFile, `${[...shippedLines, ...order.map((c) => lineOf.get(c))].join('\n')}\n`);
fs.writeFileSync(reviewFile, `${review.join('\n')}\n`);
console.log(`large: ${shipped.length} shipped and ${rows.length} further characters in ${tableFile}; `
  + `${review.length - 1} points to review in ${reviewFile}`);
