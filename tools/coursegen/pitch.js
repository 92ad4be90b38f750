#!/usr/bin/env node
// Tracks the pitch of every course sound with Praat (lib/pitch.praat) and prints, per language and
// tone, how the files run (semitones above 100 Hz at the start, lowest, highest and end of the middle
// 80 % of the voiced part; mean voiced time) against the tone's target, then every file that misses
// its tone (lib/tones.js). Exit 1 when one does.
//   node pitch.js [RESOURCES]
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { readCourse, courseTable } = require('./lib/course');
const { numbered } = require('./lib/pinyin');
const Tones = require('./lib/tones');

// Tracks of the files: Map file -> {speech, st[11]}. Praat runs in a few processes at once.
function track(files) {
  const jobs = Math.max(1, Math.min(8, os.cpus().length));
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'coursegen-pitch-'));
  const out = new Map();
  try {
    const lists = Array.from({ length: jobs }, (_, k) => files.filter((_, i) => i % jobs === k));
    const children = lists.map((list, k) => {
      const file = path.join(tmp, `list${k}.txt`);
      fs.writeFileSync(file, `${list.join('\n')}\n`);
      return require('child_process').spawn('praat', ['--run', path.join(__dirname, 'lib/pitch.praat'), file]);
    });
    const texts = children.map((c) => { let t = ''; c.stdout.on('data', (d) => { t += d; }); return () => t; });
    return Promise.all(children.map((c) => new Promise((resolve, reject) => {
      c.on('close', (code) => (code ? reject(new Error(`praat exited ${code}`)) : resolve()));
    }))).then(() => {
      for (const text of texts) {
        for (const line of text().split('\n').filter(Boolean)) {
          const [file, speech, ...st] = line.split('\t');
          out.set(file, { speech: Number(speech), st: st.map(Number) });
        }
      }
      return out;
    }).finally(() => fs.rmSync(tmp, { recursive: true, force: true }));
  } catch (e) {
    fs.rmSync(tmp, { recursive: true, force: true });
    throw e;
  }
}

// Every course sound with its language and tone, tracked and judged.
async function measure(res) {
  const rows = readCourse(courseTable());
  const dir = path.join(path.resolve(res), 'data/qiaolumen/sound');
  const items = rows.flatMap((r) => [
    { row: r, language: 'cmn', tone: Tones.toneOf('cmn', numbered(r.pinyin)), file: path.join(dir, `pronunciation_pth_${r.stem}.mp3`) },
    { row: r, language: 'yue', tone: Tones.toneOf('yue', r.jyutping), file: path.join(dir, `pronunciation_canton_${r.stem}.mp3`) },
  ]);
  const tracks = await track(items.map((i) => i.file));
  for (const i of items) {
    i.track = tracks.get(i.file) || { speech: 0, st: [] };
    i.shape = Tones.shapeOf(i.track);
    i.faults = Tones.toneFaults(i.language, i.tone, i.track);
  }
  return items;
}

// Per language and tone: the mean figures of its files, and which kept-apart pairs are too close.
function table(items) {
  const lines = [];
  const groups = new Map();
  for (const i of items) {
    const k = `${i.language} ${i.tone}`;
    if (!groups.has(k)) groups.set(k, []);
    groups.get(k).push(i);
  }
  const mean = (list, f) => list.reduce((a, i) => a + f(i), 0) / Math.max(1, list.length);
  const rowsOut = [];
  for (const language of ['cmn', 'yue']) {
    const tones = [...groups.keys()].filter((k) => k.startsWith(language)).map((k) => Number(k.split(' ')[1])).sort();
    for (const tone of tones) {
      const list = groups.get(`${language} ${tone}`).filter((i) => i.shape);
      const t = Tones.contour(language, tone);
      const f = (name) => mean(list, (i) => i.shape[name]);
      rowsOut.push({ language, tone, n: list.length, start: f('start'), low: f('low'), high: f('high'), end: f('end'),
        mean: f('mean'), change: f('change'), speech: mean(list, (i) => i.track.speech),
        target: `${t[0].toFixed(1)} → ${t[4].toFixed(1)}`, missed: list.filter((i) => i.faults.length).length });
    }
  }
  lines.push('| voice | tone | files | start | lowest | highest | end | change | mean | target (start → end) | speech, s | missing |');
  lines.push('|---|---|---|---|---|---|---|---|---|---|---|---|');
  for (const r of rowsOut) {
    const v = (x) => x.toFixed(1);
    lines.push(`| ${r.language === 'cmn' ? 'Mandarin' : 'Cantonese'} | ${r.tone} | ${r.n} | ${v(r.start)} | ${v(r.low)} | ${v(r.high)} | `
      + `${v(r.end)} | ${r.change >= 0 ? '+' : ''}${v(r.change)} | ${v(r.mean)} | ${r.target} | ${r.speech.toFixed(2)} | ${r.missed} |`);
  }
  const apart = [];
  for (const [a, b, what] of Tones.CANTONESE_APART) {
    const ra = rowsOut.find((r) => r.language === 'yue' && r.tone === a);
    const rb = rowsOut.find((r) => r.language === 'yue' && r.tone === b);
    if (!ra || !rb) continue;
    const d = Math.abs(ra[what] - rb[what]);
    apart.push({ a, b, what, d, ok: d >= Tones.APART });
  }
  lines.push('');
  lines.push(`Cantonese tones kept apart (at least ${Tones.APART} semitones): `
    + apart.map((p) => `${p.a}/${p.b} ${p.what} ${p.d.toFixed(1)}${p.ok ? '' : ' TOO CLOSE'}`).join(', '));
  return { text: lines.join('\n'), apart, rows: rowsOut };
}

async function main() {
  const res = process.argv[2] || path.join(__dirname, '../../Resources');
  const items = await measure(res);
  const { text, apart } = table(items);
  console.log(text);
  const missed = items.filter((i) => i.faults.length);
  for (const i of missed) console.log(`pitch: ${i.row.char} ${i.language} tone ${i.tone} ${path.basename(i.file)}: ${i.faults.join('; ')}`);
  const close = apart.filter((p) => !p.ok);
  console.log(`pitch: ${items.length} files, ${missed.length} miss their tone, ${close.length} pairs of Cantonese tones too close`);
  return missed.length || close.length ? 1 : 0;
}

module.exports = { measure, table };
if (require.main === module) main().then((code) => process.exit(code), (e) => { console.error(e.message); process.exit(1); });
