// The readings the larger course teaches, by rule, and the overrides of the review file:
//   Mandarin: the common reading of the 2013 general list (Unihan kTGHZ2013); where it lists several,
//     the one kHanyuPinlu counts most (a neutral count going to the toned reading of its syllable),
//     else its first;
//   Cantonese: to-jyutping's reading of the character in its card's first word, the sense taught
//     (更加 gang3, 应该 jing1, 曾经 cang4), the character written in its traditional form where it
//     stands for one (坏 as 壞: waai6, not 坯's pui1), where kCantonese or the character alone reads
//     it so too (not a tone the word changes); else the character alone; else kCantonese's first.
// A "pinyin" or "jyutping" row of review.tsv overrides the rule, with its ground.
'use strict';
const ToJyutping = require('to-jyutping');
const { pinluReadings } = require('./unihan');

const plain = (r) => r.normalize('NFD').replace(/[\u0300-\u036f]/g, '');
const generalReadings = (u) => (u.kTGHZ2013 || '').split(' ').map((r) => r.split(':')[1]).filter(Boolean);

function mandarinRule(u) {
  const general = generalReadings(u);
  if (general.length <= 1) return general[0] || null;
  const count = new Map(general.map((g) => [g, 0]));
  for (const { reading, count: n } of pinluReadings(u)) {
    if (count.has(reading)) count.set(reading, count.get(reading) + n);
    else {
      const same = general.filter((g) => plain(g) === plain(reading));
      if (same.length === 1) count.set(same[0], count.get(same[0]) + n);
    }
  }
  return general.reduce((best, g) => (count.get(g) > count.get(best) ? g : best), general[0]);
}

function cantoneseRule(ch, words, u) {
  const listed = (u.kCantonese || '').split(' ').filter(Boolean);
  const valid = (j) => j && /^[a-z]+[1-6]$/.test(j);
  // A simplified character that stands for one traditional one is read in the word as that one:
  // to-jyutping reads 坏人 as 坯 (pui1), 壞人 as it is said (waai6).
  const traditional = (u.kTraditionalVariant || '').split(' ').filter(Boolean)
    .map((v) => String.fromCodePoint(parseInt(v.slice(2), 16))).filter((c) => c !== ch);
  const as = traditional.length === 1 ? traditional[0] : ch;
  // A tone the word changes (蝴蝶 wu4 dip2, 考试 haau2 si5) is not the character's own: the word's
  // reading counts where Unihan or the character alone reads it so too.
  // So is a rising tone 2 where Unihan has the syllable in another tone (豆 dau2 for dau6).
  const changed = (j) => /2$/.test(j) && !listed.includes(j) && listed.some((l) => l.slice(0, -1) === j.slice(0, -1));
  const alone = ToJyutping.getJyutpingText(as);
  for (const word of words.slice(0, 1)) {
    const list = ToJyutping.getJyutpingList(word.split(ch).join(as)) || [];
    const hit = list.find(([c, j]) => c === as && valid(j));
    if (hit && !changed(hit[1]) && (listed.includes(hit[1]) || hit[1] === alone)) return hit[1];
  }
  if (valid(alone) && !changed(alone)) return alone;
  return listed[0] || (valid(alone) ? alone : null);
}

// The review file's override of a reading, or null.
function override(review, ch, what) {
  const row = review.find((r) => r.char === ch && r.what === what);
  return row ? row : null;
}

// rows: [{char, pinyin, jyutping, words}] of the larger course's further characters. Faults: a reading
// that is neither the rule's nor an override listed with its ground.
function readingFaults(rows, unihan, review) {
  const faults = [];
  for (const r of rows) {
    const u = unihan.get(r.char) || {};
    const words = r.words ? r.words.split(' ') : [];
    const checks = [['pinyin', r.pinyin, mandarinRule(u)], ['jyutping', r.jyutping, cantoneseRule(r.char, words, u)]];
    for (const [what, taken, rule] of checks) {
      const listed = override(review, r.char, what);
      if (listed ? listed.taken !== taken : taken !== rule) {
        faults.push(`${r.char} ${what} ${taken}: ${listed ? `review.tsv lists ${listed.taken}` : `the rule gives ${rule || 'none'}, and review.tsv lists no reason`}`);
      }
    }
  }
  return faults;
}

module.exports = { mandarinRule, cantoneseRule, generalReadings, override, readingFaults };
