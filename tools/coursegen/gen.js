#!/usr/bin/env node
// Builds the course data from course.tsv and hanzi-writer-data.
//   node gen.js course RESOURCES WORK   stroke-data list into RESOURCES (binary property list; its XML form,
//                                        for review, in WORK/LetterStructure~ipad.xml), renderer job into WORK
//   node gen.js all DIR                  stroke-data list of every character of the data set (load benchmark)
'use strict';
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const { readCourse, allCharacters, courseTable } = require('./lib/course');
const { buildCharacter } = require('./lib/character');
const { writePlist } = require('./lib/plist');
const { READING_FONT } = require('./lib/fonts');
const { cardWords } = require('./lib/cedict');

const PLIST = 'data/qiaolumen/LetterStructure~ipad.plist';
// Brush width in half-pixels: 52 artwork pixels, about the width of a stroke of the model.
const STROKE_WIDTH = 26;

function characterStrokes(ch) {
  const { strokes, left } = buildCharacter(ch);
  for (const [i, j] of left) console.error(`gen: ${ch} stroke ${j + 1} still passes as stroke ${i + 1}`);
  return strokes;
}

function entry(key, stem, strokes) {
  return { key, image: `${stem}.png`, strokeWidth: STROKE_WIDTH, strokes };
}

function writeFile(file, text) {
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(file, text);
}

// The lesson loads the binary form: libplist parses it several times faster than the XML.
// Python's plistlib writes it (same structure, dictionary order kept).
function writeBinaryPlist(xmlFile, file) {
  fs.mkdirSync(path.dirname(file), { recursive: true });
  execFileSync('/usr/bin/python3', [path.join(__dirname, 'lib/tobinary.py'), xmlFile, file], { stdio: 'inherit' });
}

// Outline commands as flat numbers for the renderer: 0 x y = move, 1 x y = line, 2 x1 y1 x2 y2 x y = cubic, 3 = close.
function packOutline(cmds) {
  const r = (v) => Math.round(v * 100) / 100;
  const out = [];
  for (const c of cmds) {
    if (c[0] === 'M') out.push(0, r(c[1][0]), r(c[1][1]));
    else if (c[0] === 'L') out.push(1, r(c[1][0]), r(c[1][1]));
    else if (c[0] === 'C') out.push(2, ...c.slice(1).flat().map(r));
    else out.push(3);
  }
  return out;
}

function course(resources, work, tsv) {
  const rows = readCourse(tsv);
  const entries = [];
  const jobs = [];
  rows.forEach((row, index) => {
    const strokes = characterStrokes(row.char);
    entries.push(entry(row.key, row.stem, strokes));
    jobs.push({
      index, key: row.key, stem: row.stem, char: row.char, pinyin: row.pinyin, jyutping: row.jyutping,
      emoji: [...row.emoji].filter((c) => c !== '\uFE0F').map((c) => c.codePointAt(0)),
      words: row.emoji ? [] : cardWords(row).map(({ word, pinyin }) => ({ word, pinyin })),
      strokes: strokes.map((s) => ({ outline: packOutline(s.outline), demo: s.demo, guides: s.guides })),
    });
  });
  const xml = path.join(work, 'LetterStructure~ipad.xml');
  writeFile(xml, writePlist(entries));
  writeBinaryPlist(xml, path.join(resources, PLIST));
  writeFile(path.join(work, 'render.json'), JSON.stringify({ readingFont: READING_FONT, characters: jobs }));
  console.log(`gen: ${rows.length} characters, ${PLIST} (binary)`);
}

function all(dir) {
  const entries = allCharacters().map((ch) => {
    const stem = `u${ch.codePointAt(0).toString(16)}`;
    return entry(`${stem}_cn`, stem, characterStrokes(ch));
  });
  writeFile(path.join(dir, PLIST), writePlist(entries));
  console.log(`gen: ${entries.length} characters into ${path.join(dir, PLIST)}`);
}

const [mode, a, b] = process.argv.slice(2);
if (mode === 'course' && a && b) course(a, b, courseTable());
else if (mode === 'all' && a) all(a);
else {
  console.error('usage: gen.js course RESOURCES WORK | gen.js all DIR');
  process.exit(2);
}
