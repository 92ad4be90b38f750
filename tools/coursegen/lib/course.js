// Reads the reviewed course table (course.tsv) and the stroke data of its characters.
'use strict';
const fs = require('fs');
const path = require('path');

const COLUMNS = ['char', 'key', 'pinyin', 'jyutping', 'gloss', 'emoji', 'words', 'note'];
const RESERVED_KEYS = new Set(['boat', 'whole']);
const DATA_DIR = path.dirname(require.resolve('hanzi-writer-data/人.json'));

// Picture and sound stem of a key: everything before its first "_cn" (the whole key without one).
function stemOf(key) {
  const i = key.indexOf('_cn');
  return i < 0 ? key : key.slice(0, i);
}

function readCourse(file) {
  const lines = fs.readFileSync(file, 'utf8').split('\n').filter((l) => l.length);
  const head = lines[0].split('\t');
  if (head.join('\t') !== COLUMNS.join('\t')) throw new Error(`${file}: header must be ${COLUMNS.join(' ')}`);
  const rows = lines.slice(1).map((line, i) => {
    const cells = line.split('\t');
    if (cells.length !== COLUMNS.length) throw new Error(`${file}:${i + 2}: ${cells.length} columns`);
    const row = Object.fromEntries(COLUMNS.map((c, k) => [c, cells[k]]));
    row.stem = stemOf(row.key);
    return row;
  });
  validate(rows, file);
  return rows;
}

// Characters that left the shipped course, with their keys (retired.tsv: char, key, why). Saved
// writings name their character by key, so such a key stays its character's in the larger course,
// and no other character of either course takes it or its stem.
const RETIRED_TABLE = path.join(__dirname, '../retired.tsv');
function readRetired(file = RETIRED_TABLE) {
  if (!fs.existsSync(file)) return new Map();
  const lines = fs.readFileSync(file, 'utf8').split('\n').filter((l) => l.length);
  return new Map(lines.slice(1).map((l) => { const [char, key] = l.split('\t'); return [char, key]; }));
}

function validate(rows, file, retired = readRetired()) {
  const keys = new Set();
  const stems = new Set();
  const chars = new Set();
  const retiredStems = new Map([...retired].map(([c, k]) => [stemOf(k), c]));
  for (const r of rows) {
    const where = `${file}: ${r.char} ${r.key}`;
    if (!/^[A-Za-z0-9_]+$/.test(r.key)) throw new Error(`${where}: key must be ASCII letters, digits, _`);
    if (RESERVED_KEYS.has(r.key)) throw new Error(`${where}: reserved key`);
    if (keys.has(r.key) || stems.has(r.stem) || chars.has(r.char)) throw new Error(`${where}: duplicate`);
    if (retired.has(r.char) && retired.get(r.char) !== r.key) throw new Error(`${where}: its key is ${retired.get(r.char)} (retired.tsv)`);
    if (retiredStems.has(r.stem) && retiredStems.get(r.stem) !== r.char) throw new Error(`${where}: ${r.stem} is ${retiredStems.get(r.stem)}'s (retired.tsv)`);
    if ([...r.char].length !== 1) throw new Error(`${where}: one character per row`);
    if (!r.pinyin || !/^[a-z1-6]+$/.test(r.jyutping)) throw new Error(`${where}: reading missing`);
    // A character without a picture has a word card: two words that contain it (one where the
    // dictionary knows no second).
    const words = r.words ? r.words.split(' ') : [];
    if (!r.emoji && (words.length < 1 || words.length > 2 || words.some((w) => !w.includes(r.char) || [...w].length < 2))) {
      throw new Error(`${where}: no picture and no card of words with ${r.char}`);
    }
    keys.add(r.key); stems.add(r.stem); chars.add(r.char);
  }
}

// A character's strokes as hanzi-writer-data draws and orders them.
function rawStrokeData(ch) {
  const file = path.join(DATA_DIR, `${ch}.json`);
  return JSON.parse(fs.readFileSync(file, 'utf8'));
}

// A character's strokes in the order the course teaches: the data's own, or the order decided in the
// review file where the data's is wrong (lib/bishun.js).
function strokeData(ch) {
  const data = rawStrokeData(ch);
  const { readDecisions, validOrder } = require('./bishun');
  const decided = readDecisions().get(ch);
  if (!decided || !decided.order) return data;
  if (!validOrder(decided.order, data.strokes.length)) throw new Error(`review.tsv: ${ch}: the order must name each of its ${data.strokes.length} strokes once`);
  return { ...data, strokes: decided.order.map((i) => data.strokes[i]), medians: decided.order.map((i) => data.medians[i]) };
}

// Every character of the data set, in code point order.
function allCharacters() {
  return fs.readdirSync(DATA_DIR).filter((f) => f.endsWith('.json') && f !== 'package.json')
    .map((f) => f.slice(0, -5)).filter((c) => [...c].length === 1)
    .sort((a, b) => a.codePointAt(0) - b.codePointAt(0));
}

// The course table the build reads: course.tsv, or the larger course's table (run --large sets
// COURSEGEN_TABLE). SHIPPED_TABLE is always the shipped course's.
const SHIPPED_TABLE = path.join(__dirname, '../course.tsv');
const courseTable = () => process.env.COURSEGEN_TABLE || SHIPPED_TABLE;

module.exports = { readRetired, validate, readCourse, strokeData, rawStrokeData, allCharacters, stemOf, courseTable, DATA_DIR, SHIPPED_TABLE };
