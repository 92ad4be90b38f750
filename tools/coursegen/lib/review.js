// The course's review file, review.tsv: every pick a person made where the sources disagree or are
// wrong, with its ground. Columns: char, what, taken, ground. `what` is one of
//   stroke order   `taken` the stroke data's strokes in the order taught ("2 1 3 4 5"; "=" keeps them)
//   pinyin, jyutping   `taken` the reading the course teaches, where it overrides its source
// A row without a ground is refused, and so is a character decided twice for one kind.
'use strict';
const fs = require('fs');
const path = require('path');

const REVIEW = path.join(__dirname, '../review.tsv');
const COLUMNS = ['char', 'what', 'taken', 'ground'];
const KINDS = new Set(['stroke order', 'pinyin', 'jyutping']);

function parseReview(text, file = 'review.tsv') {
  const lines = text.split('\n');
  if (lines[0] !== COLUMNS.join('\t')) throw new Error(`${file}: header must be ${COLUMNS.join(' ')}`);
  const rows = [];
  const seen = new Set();
  lines.slice(1).forEach((line, i) => {
    if (!line.trim() || line.startsWith('#')) return;
    const cells = line.split('\t');
    const where = `${file}:${i + 2}`;
    if (cells.length !== COLUMNS.length) throw new Error(`${where}: ${cells.length} columns`);
    const [char, what, taken, ground] = cells.map((c) => c.trim());
    if (!KINDS.has(what)) throw new Error(`${where}: unknown kind "${what}"`);
    if (!taken || !ground) throw new Error(`${where}: ${char} ${what} needs what is taken and its ground`);
    if (seen.has(`${char} ${what}`)) throw new Error(`${where}: ${char} ${what} decided twice`);
    seen.add(`${char} ${what}`);
    rows.push({ char, what, taken, ground });
  });
  return rows;
}

let cached = null;
function readReview(file = REVIEW) {
  if (file !== REVIEW) return parseReview(fs.readFileSync(file, 'utf8'), file);
  if (!cached) cached = parseReview(fs.readFileSync(file, 'utf8'), file);
  return cached;
}

module.exports = { readReview, parseReview, REVIEW };
