#!/usr/bin/env node
// Speaks every course character into RESOURCES/data/qiaolumen/sound/: Mandarin from tone-number pinyin
// (espeak-ng cmn-latn-pinyin), Cantonese from jyutping (yue-Latn-jyutping; a syllabic nasal such as
// ng5 from the character itself with the yue voice, since the jyutping voice speaks it as a 0.04 s
// click); silence trimmed with sox, the pitch shaped to the tone's standard contour by Praat
// (lib/shape.praat, lib/tones.js), level normalised with sox (repeatable mode, no dither), encoded by
// lame at 32 kbit/s mono with no ID3 tag.
//   node sounds.js RESOURCES [JOBS]
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFile } = require('child_process');
const { readCourse, courseTable } = require('./lib/course');
const { numbered } = require('./lib/pinyin');
const Tones = require('./lib/tones');

const run = (cmd, args) => new Promise((resolve, reject) => {
  execFile(cmd, args, { maxBuffer: 16 << 20 }, (err, stdout, stderr) => (err ? reject(new Error(`${cmd}: ${stderr || err.message}`)) : resolve()));
});

async function speak(voice, text, contour, out, tmp) {
  const raw = path.join(tmp, `${path.basename(out)}.raw.wav`);
  const trimmed = path.join(tmp, `${path.basename(out)}.trim.wav`);
  const shaped = path.join(tmp, `${path.basename(out)}.shaped.wav`);
  const level = path.join(tmp, `${path.basename(out)}.wav`);
  await run('espeak-ng', ['-v', voice, '-s', '120', '-w', raw, text]);
  await run('sox', ['-R', '-D', raw, trimmed, 'silence', '1', '0.02', '0.3%', 'reverse', 'silence', '1', '0.02', '0.3%',
    'reverse', 'pad', '0.05', '0.15']);
  await run('praat', ['--run', path.join(__dirname, 'lib/shape.praat'), trimmed, shaped, String(Tones.SHAPED_SPEECH),
    ...contour.map((v) => v.toFixed(3))]);
  await run('sox', ['-R', '-D', shaped, level, 'gain', '-n', '-1']);
  await run('lame', ['--silent', '-b', '32', '-m', 'm', '--noreplaygain', level, out]);
  for (const f of [raw, trimmed, shaped, level]) fs.unlinkSync(f);
}

// What the voices are given: tone-number pinyin, jyutping, or for a syllabic nasal the character.
function tasksFor(row, dir) {
  const pinyin = numbered(row.pinyin);
  const nasal = /^(m|ng)[1-6]$/.test(row.jyutping);
  return [
    ['cmn-latn-pinyin', pinyin, Tones.contour('cmn', Tones.toneOf('cmn', pinyin)),
      path.join(dir, `pronunciation_pth_${row.stem}.mp3`)],
    [nasal ? 'yue' : 'yue-Latn-jyutping', nasal ? row.char : row.jyutping,
      Tones.contour('yue', Tones.toneOf('yue', row.jyutping)), path.join(dir, `pronunciation_canton_${row.stem}.mp3`)],
  ];
}

async function main() {
  const [res, jobsArg] = process.argv.slice(2);
  if (!res) { console.error('usage: sounds.js RESOURCES [JOBS]'); process.exit(2); }
  const dir = path.join(res, 'data/qiaolumen/sound');
  fs.mkdirSync(dir, { recursive: true });
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'coursegen-sound-'));
  const tasks = [];
  for (const row of readCourse(courseTable())) tasks.push(...tasksFor(row, dir));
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
