#!/usr/bin/env node
// Speaks every course character into RESOURCES/data/qiaolumen/sound/: Mandarin from tone-number pinyin
// (espeak-ng cmn-latn-pinyin), Cantonese from jyutping (yue-Latn-jyutping); silence trimmed and level
// normalised with sox (repeatable mode, no dither), encoded by lame at 32 kbit/s mono with no ID3 tag.
//   node sounds.js RESOURCES [JOBS]
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFile } = require('child_process');
const { readCourse } = require('./lib/course');
const { numbered } = require('./lib/pinyin');

const run = (cmd, args) => new Promise((resolve, reject) => {
  execFile(cmd, args, { maxBuffer: 16 << 20 }, (err, stdout, stderr) => (err ? reject(new Error(`${cmd}: ${stderr || err.message}`)) : resolve()));
});

async function speak(voice, text, out, tmp) {
  const raw = path.join(tmp, `${path.basename(out)}.raw.wav`);
  const trimmed = path.join(tmp, `${path.basename(out)}.wav`);
  await run('espeak-ng', ['-v', voice, '-s', '120', '-w', raw, text]);
  await run('sox', ['-R', '-D', raw, trimmed, 'silence', '1', '0.02', '0.3%', 'reverse', 'silence', '1', '0.02', '0.3%',
    'reverse', 'pad', '0.05', '0.15', 'gain', '-n', '-1']);
  await run('lame', ['--silent', '-b', '32', '-m', 'm', '--noreplaygain', trimmed, out]);
  fs.unlinkSync(raw);
  fs.unlinkSync(trimmed);
}

async function main() {
  const [res, jobsArg] = process.argv.slice(2);
  if (!res) { console.error('usage: sounds.js RESOURCES [JOBS]'); process.exit(2); }
  const dir = path.join(res, 'data/qiaolumen/sound');
  fs.mkdirSync(dir, { recursive: true });
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'coursegen-sound-'));
  const tasks = [];
  for (const row of readCourse(path.join(__dirname, 'course.tsv'))) {
    tasks.push(['cmn-latn-pinyin', numbered(row.pinyin), path.join(dir, `pronunciation_pth_${row.stem}.mp3`)]);
    tasks.push(['yue-Latn-jyutping', row.jyutping, path.join(dir, `pronunciation_canton_${row.stem}.mp3`)]);
  }
  let next = 0;
  const worker = async () => { while (next < tasks.length) { const t = tasks[next++]; await speak(...t, tmp); } };
  try {
    await Promise.all(Array.from({ length: Number(jobsArg) || os.cpus().length }, worker));
  } finally {
    fs.rmSync(tmp, { recursive: true, force: true });
  }
  console.log(`sounds: ${tasks.length} files in ${dir}`);
}

main().catch((e) => { console.error(e.message); process.exit(1); });
