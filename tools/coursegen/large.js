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
const { readCourse, strokeData, rawStrokeData, DATA_DIR } = require('./lib/course');
const { readDecisions, strokeOrder, describe } = require('./lib/bishun');
const { loadUnihan, pinluReadings } = require('./lib/unihan');
const { asciiKey } = require('./lib/pinyin');
const { wordsWith, wordCount } = require('./lib/cedict');
const { numbered } = require('./lib/pinyin');
const { orderExtra } = require('./lib/order');
const { buildCharacter } = require('./lib/character');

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
const usedStems = new Set(shipped.map((r) => r.stem));
const rows = [];
for (const c of candidates) {
  if (shipped.length + rows.length >= COUNT) break;
  const u = unihan.get(c);
  const pp = pinyin(c);
  const pinlu = pinluReadings(u)[0];
  const general = (u.kTGHZ2013 || '').split(' ').map((r) => r.split(':')[1]).filter(Boolean);
  const kMandarin = (u.kMandarin || '').split(' ')[0];
  // kHanyuPinlu counts a syllable in its words, where it is often neutral (睛 jing in 眼睛): its
  // own tone from pinyin-pro then.
  const base = (r) => r.normalize('NFD').replace(/[\u0300-\u036f]/g, '');
  const neutral = (r) => base(r) === r.normalize('NFD');
  const mandarin = !pinlu ? pp
    : neutral(pinlu.reading) && !neutral(pp) && base(pp) === base(pinlu.reading) ? pp : pinlu.reading;
  const notes = [];
  if ([pp, kMandarin, general[0]].some((r) => r && r !== mandarin)) {
    notes.push(`pinyin: pinlu ${pinlu ? pinlu.reading : '-'}, pinyin-pro ${pp}, kMandarin ${kMandarin || '-'}, general list ${general.join('/') || '-'}`);
    review.push([c, 'pinyin', mandarin, notes[notes.length - 1]].join('\t'));
  }
  const tj = ToJyutping.getJyutpingText(c);
  const kCantonese = (u.kCantonese || '').split(' ').filter(Boolean);
  const fromPackage = tj && /^[a-z]+[1-6]$/.test(tj) ? tj : null;
  const cantonese = fromPackage && (!kCantonese.length || kCantonese.includes(fromPackage)) ? fromPackage : kCantonese[0] || fromPackage;
  if (!cantonese || !mandarin) {
    review.push([c, 'left out', '-', `no reading (jyutping ${tj || '-'}, kCantonese ${kCantonese.join('/') || '-'})`].join('\t'));
    continue;
  }
  if (fromPackage !== kCantonese[0]) {
    notes.push(`jyutping: to-jyutping ${tj || '-'}, kCantonese ${kCantonese.join('/') || '-'}`);
    review.push([c, 'jyutping', cantonese, notes[notes.length - 1]].join('\t'));
  }
  const reading = numbered(mandarin).replace(/ü/g, 'v');
  // Two-character words first, then three-character ones, then any tone of the syllable.
  const ranked = (list) => list.filter((w) => wordCount(w.word) > 0)
    .sort((a, b) => wordCount(b.word) - wordCount(a.word) || (a.word < b.word ? -1 : 1));
  let words = ranked(wordsWith(c, reading));
  if (words.length < 2) words = [...words, ...ranked(wordsWith(c, reading, 3))];
  if (words.length < 2) words = [...words, ...ranked(wordsWith(c, reading, 2, true)).filter((w) => !words.some((v) => v.word === w.word))];
  words = words.slice(0, 2);
  if (!words.length) {
    review.push([c, 'left out', '-', `no card word read ${mandarin}`].join('\t'));
    continue;
  }
  if (words.length < 2) review.push([c, 'card', words[0].word, 'one word only'].join('\t'));
  const { left } = buildCharacter(c);
  if (left.length) {
    review.push([c, 'left out', '-', `strokes the markers cannot tell apart: ${left.map(([i, j]) => `${j + 1} passes as ${i + 1}`).join(', ')}`].join('\t'));
    continue;
  }
  const syllable = asciiKey(mandarin);
  let stem = syllable;
  for (let n = 2; usedStems.has(stem); n++) stem = `${syllable}_${n}`;
  usedStems.add(stem);
  const gloss = (u.kDefinition || '').split(/[;,]/)[0].trim().replace(/\t/g, ' ');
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
