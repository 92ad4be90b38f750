#!/usr/bin/env node
// Puts course.tsv in course order (lib/order.js): rewrites the table with the same rows, reordered.
// Keys stay with their characters, so saved writings keep naming the same character.
//   node order.js
'use strict';
const fs = require('fs');
const path = require('path');
const { readCourse, strokeData } = require('./lib/course');
const { orderCourse, orderFaults } = require('./lib/order');
const { loadUnihan, pinluReadings } = require('./lib/unihan');

const file = path.join(__dirname, 'course.tsv');
const lines = fs.readFileSync(file, 'utf8').split('\n').filter((l) => l.length);
const rows = readCourse(file);
const lineOf = new Map(rows.map((r, i) => [r.char, lines[i + 1]]));
const strokes = new Map(rows.map((r) => [r.char, strokeData(r.char).strokes.length]));
const unihan = loadUnihan();
const frequency = (c) => pinluReadings(unihan.get(c)).reduce((n, r) => n + r.count, 0);
const order = orderCourse(rows.map((r) => r.char), (c) => strokes.get(c), frequency);
const faults = orderFaults(order, (c) => strokes.get(c));
for (const f of faults) console.error(`order: ${f}`);
fs.writeFileSync(file, `${[lines[0], ...order.map((c) => lineOf.get(c))].join('\n')}\n`);
console.log(`order: ${order.length} characters in course order in ${file}${faults.length ? `, ${faults.length} faults` : ''}`);
process.exit(faults.length ? 1 : 0);
