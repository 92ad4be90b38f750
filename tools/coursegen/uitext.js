#!/usr/bin/env node
// Collects the Chinese characters and punctuation of the app's interface texts from the product
// document into ui_text.txt, which the font subset keeps. Re-run when the interface texts change:
//   node uitext.js DOCUMENT > ui_text.txt    (DOCUMENT: the product document in shared/ that quotes every text)
'use strict';
const fs = require('fs');

const KEEP = [
  [0x3400, 0x4dbf], [0x4e00, 0x9fff], [0xf900, 0xfaff], // CJK ideographs
  [0x3000, 0x303f], [0xff00, 0xffef],                   // CJK and full-width punctuation
  [0x2010, 0x2027], [0x2030, 0x205e],                   // dashes, quotes, ellipsis
];
const text = fs.readFileSync(process.argv[2], 'utf8');
const chars = [...new Set([...text])]
  .filter((c) => KEEP.some(([a, b]) => c.codePointAt(0) >= a && c.codePointAt(0) <= b))
  .sort((a, b) => a.codePointAt(0) - b.codePointAt(0));
process.stdout.write(`${chars.join('')}\n`);
