// Reads the Unihan fields the course uses from Debian's unicode-data (bzip2 text files).
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');

const UNIHAN_DIR = '/usr/share/unicode';
const FIELDS = new Set(['kMandarin', 'kCantonese', 'kDefinition', 'kHanyuPinlu', 'kTotalStrokes',
  'kSimplifiedVariant', 'kTraditionalVariant', 'kTGHZ2013']);

function readFile(name) {
  const path = `${UNIHAN_DIR}/${name}.txt.bz2`;
  if (!fs.existsSync(path)) throw new Error(`${path} is missing: install the Debian package unicode-data`);
  return execFileSync('bzcat', [path], { maxBuffer: 256 << 20 }).toString('utf8');
}

// Returns Map char -> {field: value} for the fields above.
function loadUnihan() {
  const out = new Map();
  for (const name of ['Unihan_Readings', 'Unihan_IRGSources', 'Unihan_Variants']) {
    for (const line of readFile(name).split('\n')) {
      if (!line.startsWith('U+')) continue;
      const [cp, field, value] = line.split('\t');
      if (!FIELDS.has(field)) continue;
      const ch = String.fromCodePoint(parseInt(cp.slice(2), 16));
      if (!out.has(ch)) out.set(ch, {});
      out.get(ch)[field] = value;
    }
  }
  return out;
}

// kHanyuPinlu "de(75596) dì(157)" -> [{reading:'de', count:75596}, ...], most frequent first.
function pinluReadings(entry) {
  if (!entry || !entry.kHanyuPinlu) return [];
  return entry.kHanyuPinlu.split(' ').map((s) => {
    const m = /^(.*)\((\d+)\)$/.exec(s);
    return { reading: m[1], count: Number(m[2]) };
  }).sort((a, b) => b.count - a.count);
}

module.exports = { loadUnihan, pinluReadings };
