// The readings the larger course teaches, by rule, and the overrides of the review file:
//   Mandarin: the common reading of the 2013 general list (Unihan kTGHZ2013); where it lists several,
//     the one kHanyuPinlu counts most (a neutral count going to the toned reading of its syllable),
//     else its first;
//   Cantonese: to-jyutping's reading of the character in its card's first word, the sense taught
//     (更加 gang3, 应该 jing1, 曾经 cang4), else its reading of the character alone, else kCantonese's first.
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
  for (const word of words.slice(0, 1)) {
    const list = ToJyutping.getJyutpingList(word) || [];
    const hit = list.find(([c, j]) => c === ch && j && /^[a-z]+[1-6]$/.test(j));
    if (hit) return hit[1];
  }
  const alone = ToJyutping.getJyutpingText(ch);
  if (alone && /^[a-z]+[1-6]$/.test(alone)) return alone;
  return (u.kCantonese || '').split(' ').filter(Boolean)[0] || null;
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
