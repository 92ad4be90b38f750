#!/usr/bin/env node
// Subsets AR PL UKai (face 0 of Debian's ukai.ttc) into RESOURCES/fonts/hkww.ttf: ASCII, pinyin's
// tone-marked letters, the interface texts (ui_text.txt, and ui_text_extra.txt for the texts the
// product document does not quote: the parental gate's and the stroke settings'), the texts of the
// app-centre lists that the local server serves (tools/assetgen/src/Server.cpp), and every course
// character.
//   node font.js RESOURCES
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { readCourse, courseTable } = require('./lib/course');

const UKAI = '/usr/share/fonts/truetype/arphic/ukai.ttc';
const TONES = 'āáǎàēéěèīíǐìōóǒòūúǔùǖǘǚǜüĀÁǍÀĒÉĚÈĪÍǏÌŌÓǑÒŪÚǓÙǕǗǙǛÜ·';

const res = process.argv[2];
if (!res) { console.error('usage: font.js RESOURCES'); process.exit(2); }
let ascii = '';
for (let c = 0x20; c < 0x7f; c++) ascii += String.fromCharCode(c);
const rows = readCourse(courseTable());
const text = ascii + TONES + fs.readFileSync(path.join(__dirname, 'ui_text.txt'), 'utf8').trim()
  + fs.readFileSync(path.join(__dirname, 'ui_text_extra.txt'), 'utf8').trim()
  + rows.map((r) => r.char + r.pinyin).join('') + servedText();

// The Chinese of the app-centre lists the local server serves, which the app draws in this font.
function servedText() {
  const file = path.join(__dirname, '../assetgen/src/Server.cpp');
  if (!fs.existsSync(file)) return '';
  return [...fs.readFileSync(file, 'utf8')].filter((c) => /[\u3000-\u303f\u4e00-\u9fff\uff00-\uffef]/.test(c)).join('');
}
const out = path.join(res, 'fonts/hkww.ttf');
fs.mkdirSync(path.dirname(out), { recursive: true });
const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'coursegen-font-'));
try {
  const chars = path.join(tmp, 'chars.txt');
  fs.writeFileSync(chars, [...new Set([...text])].sort().join(''));
  // Timestamps are kept from the source font (pyftsubset does not recalculate them), so reruns match.
  execFileSync('pyftsubset', [UKAI, '--font-number=0', `--text-file=${chars}`, `--output-file=${out}`,
    '--layout-features=*', '--name-IDs=*', '--name-languages=*'], { stdio: ['ignore', 'inherit', 'inherit'] });
} finally {
  fs.rmSync(tmp, { recursive: true, force: true });
}
console.log(`font: ${out} (${fs.statSync(out).size} bytes)`);
