// The trace-quality table: synthetic traces for every course character judged by our stroke check
// (through `lianzi --check-traces`) and by hanzi-writer 3.7.3's quiz, side by side.
//   npm ci && node run.js [--lianzi PATH] [--course TSV] [--size WxH] [--factors 1.5,2,3] [--limit N]
//                         [--no-peer]
// Our check is judged as the app judges (direction not judged) and with --strict-direction (the
// parent's setting on). --no-peer leaves hanzi-writer out (its column shows –); the character data
// must then be found another way, e.g. NODE_PATH=../../tools/coursegen/node_modules.
'use strict';
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const { makeTraces, toData, kinds } = require('./traces.js');
const { judge, loadChar } = require('./peer.js');

const root = path.resolve(__dirname, '..', '..');
const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const lianzi = option('--lianzi', path.join(root, 'build', 'lianzi'));
const courseFile = option('--course', path.join(root, 'tools', 'coursegen', 'course.tsv'));
const size = option('--size', '2048x1536');
const chosen = Number(option('--chosen', '2'));
const factors = option('--factors', '1.5,2,2.5,3').split(',').map(Number);
const limit = Number(option('--limit', '0'));
const withPeer = !args.includes('--no-peer');
const outDir = path.join(__dirname, 'out');

// course.tsv: character <TAB> key <TAB> ...; '#' starts a comment line.
function readCourse(file) {
  const chars = [];
  for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
    if (!line.trim() || line.startsWith('#')) continue;
    const [ch, key] = line.split('\t');
    if (!ch || !key || [...ch].length !== 1) continue;
    try { loadChar(ch); } catch (e) { continue; }
    chars.push({ ch, key });
  }
  return limit > 0 ? chars.slice(0, limit) : chars;
}

function ours(traceFile, factor, strictDirection) {
  const flags = ['--headless', '--size', size, '--check-traces', traceFile];
  if (factor) flags.push('--path-factor', String(factor));
  if (strictDirection) flags.push('--strict-direction');
  const text = execFileSync(lianzi, flags, { maxBuffer: 1 << 28, stdio: ['ignore', 'pipe', 'ignore'] }).toString();
  const verdicts = new Map();
  for (const line of text.split('\n')) {
    const m = line.match(/^(\S+) (accepted|rejected)$/);
    if (m) verdicts.set(m[1], m[2] === 'accepted');
  }
  return verdicts;
}

const pct = (n, d) => (d ? ((100 * n) / d).toFixed(1) + ' %' : '–');

(async () => {
  const chars = readCourse(courseFile);
  const traces = makeTraces(chars, loadChar);
  fs.mkdirSync(outDir, { recursive: true });
  const traceFile = path.join(outDir, 'traces.json');
  fs.writeFileSync(traceFile, JSON.stringify({ traces: traces.map((t) => (t.attempts
    ? { id: t.id, key: t.key, stroke: t.stroke, attempts: t.attempts.map((a) => a.map(toData)) }
    : { id: t.id, key: t.key, stroke: t.stroke, points: t.points.map(toData) })) }));

  const columns = [['markers only', 1e9], ...factors.map((k) => [`K = ${k}`, k]),
    [`K = ${chosen}, direction judged`, chosen, true]];
  const judged = columns.map(([name, k, strict]) => [name, ours(traceFile, k, strict)]);
  // hanzi-writer's quiz takes one touch a stroke: no figure for the two-touch kinds.
  const peer = new Map();
  if (withPeer) for (const t of traces) if (!t.attempts) peer.set(t.id, await judge(t.ch, t.stroke, t.points));

  // One row per kind: acceptance for right traces, rejection for wrong ones.
  const header = ['trace kind', 'wanted', 'n', ...judged.map(([name]) => `ours, ${name}`), 'hanzi-writer 3.7.3'];
  const rows = [header];
  for (const [kind, correct] of kinds) {
    const set = traces.filter((t) => t.kind === kind);
    const score = (verdicts) => {
      const judgedHere = set.filter((t) => verdicts.has(t.id));
      return pct(judgedHere.filter((t) => verdicts.get(t.id) === correct).length, judgedHere.length);
    };
    rows.push([kind, correct ? 'accepted' : 'rejected', String(set.length), ...judged.map(([, v]) => score(v)),
      score(peer)]);
  }
  const md = [
    `Trace quality: ${chars.length} characters, ${traces.length} traces, window ${size}; ` +
      `each cell is the share judged as wanted (reversed strokes pass our check unless direction is judged).`,
    '',
    '| ' + rows[0].join(' | ') + ' |',
    '|' + rows[0].map(() => '---').join('|') + '|',
    ...rows.slice(1).map((r) => '| ' + r.join(' | ') + ' |'),
  ].join('\n');
  console.log(md);
  fs.writeFileSync(path.join(outDir, 'table.md'), md + '\n');
  if (!factors.includes(chosen)) console.error(`note: the chosen K ${chosen} is not among the columns`);
})();
