// Stroke order against a second source: the stroke data's strokes (hanzi-writer-data) are named by
// how their medians run, and compared with the strokes that npm cnchar-order lists for the character
// by name. Where the two differ, the character's order is a question that a person decides in
// the review file, review.tsv (with the ground of the decision), and the decision is carried into the course data:
// a character's strokes are reordered by the decided order before markers are placed.
'use strict';

// The first run of a stroke, on screen (y down): the median simplified to its main segments
// (Douglas-Peucker, 30 units), the brush's entry skipped,
// the first segment's direction as one of: H right (横), T up-right (提), D down-right (点, 捺),
// S down (竖), P down-left (撇), L up or leftward.
function simplify(pts, eps) {
  if (pts.length < 3) return pts;
  const [a, b] = [pts[0], pts[pts.length - 1]];
  const len = Math.hypot(b[0] - a[0], b[1] - a[1]) || 1;
  let worst = -1; let at = 0;
  for (let i = 1; i < pts.length - 1; i++) {
    const e = Math.abs((b[0] - a[0]) * (a[1] - pts[i][1]) - (a[0] - pts[i][0]) * (b[1] - a[1])) / len;
    if (e > worst) { worst = e; at = i; }
  }
  if (worst <= eps) return [a, b];
  return [...simplify(pts.slice(0, at + 1), eps).slice(0, -1), ...simplify(pts.slice(at), eps)];
}

function firstRun(median) {
  const pts = simplify(median.map(([x, y]) => [x, 900 - y]), 30);
  const lengths = pts.slice(1).map((p, i) => Math.hypot(p[0] - pts[i][0], p[1] - pts[i][1]));
  const total = lengths.reduce((s, v) => s + v, 0);
  const angle = (k) => (Math.atan2(pts[k + 1][1] - pts[k][1], pts[k + 1][0] - pts[k][0]) * 180) / Math.PI;
  const turn = (a, b) => { const t = Math.abs(a - b) % 360; return t > 180 ? 360 - t : t; };
  // The brush enters a stroke downwards or down and to the right; such an entry is not the stroke's run.
  const head = lengths.length > 1 && lengths[0] < Math.min(total / 3, 120) && angle(0) > 28 && angle(0) < 115
    && turn(angle(0), angle(1)) > 20;
  const deg = angle(head ? 1 : 0);
  let kind;
  if (deg >= -22 && deg < 30) kind = 'H';
  else if (deg >= -80 && deg < -22) kind = 'T';
  else if (deg >= 30 && deg < 68) kind = 'D';
  else if (deg >= 68 && deg <= 112) kind = 'S';
  else if (deg > 112 && deg <= 200) kind = 'P';
  else kind = 'L';
  return { kind, deg: Math.round(deg), segments: lengths.length };
}

// Which first runs each of cnchar's stroke names may start with.
function runsOf(name) {
  const n = name.split('|')[0];
  if (n === '点2') return 'TDPS'; // cnchar's "点2": a dot written as a rising tick (冫 氵 火's first)
  if (n === '点') return 'DSPTH'; // a flat dot (雨's) runs to the right
  if (n === '提') return 'THL'; // 氵's rises from its foot
  if (n === '捺') return 'DH';
  if (n === '斜钩' || n === '卧钩') return 'DSH';
  if (n === '弯钩') return 'SDP';
  if (n.startsWith('撇')) return n === '撇' ? 'PSL' : 'PS';
  if (n.startsWith('横')) return 'HT';
  if (n.startsWith('竖')) return 'SDP';
  return 'HTDSPL';
}

let cnchar = null;
function secondSource(ch) {
  if (!cnchar) {
    cnchar = require('cnchar');
    cnchar.use(require('cnchar-order'));
  }
  const got = cnchar.stroke(ch, 'order', 'name');
  return Array.isArray(got) && Array.isArray(got[0]) ? got[0] : [];
}

// The stroke data's strokes against the second source's names, in an order (a list of stroke data
// indices; the data's own order when omitted). {agree, runs, names, at: first disagreeing place}.
function compare(medians, names, order = medians.map((_, i) => i)) {
  const runs = order.map((i) => firstRun(medians[i]));
  if (names.length !== medians.length) return { agree: false, runs, names, at: -1, counts: true };
  const at = runs.findIndex((r, i) => !runsOf(names[i]).includes(r.kind));
  return { agree: at < 0, runs, names, at };
}

// The decisions are the "stroke order" rows of the review file (lib/review.js): `taken` is the stroke
// data's strokes in the order taught, 1-based ("2 1 3 4 5"), or "=" to keep the data's order.
function readDecisions(rows = require('./review').readReview()) {
  const out = new Map();
  for (const r of rows.filter((x) => x.what === 'stroke order')) {
    out.set(r.char, { order: r.taken === '=' ? null : r.taken.split(/\s+/).map((v) => Number(v) - 1), ground: r.ground });
  }
  return out;
}

// A decided order must name every stroke once.
function validOrder(order, count) {
  if (!order) return true;
  return order.length === count && [...order].sort((a, b) => a - b).every((v, i) => v === i);
}

// Where a character stands: {order (indices, data order when null), disagree (the sources differ in
// the data's order), decision, faults}. A character whose sources differ needs a decision; a decision
// must be a whole order of its strokes.
function strokeOrder(ch, medians, decisions, names = secondSource(ch)) {
  const plain = compare(medians, names);
  const decision = decisions.get(ch) || null;
  const faults = [];
  if (decision && !validOrder(decision.order, medians.length)) {
    faults.push(`${ch}: decided order ${decision.order.map((v) => v + 1).join(' ')} is not an order of its ${medians.length} strokes`);
  }
  if (!plain.agree && !decision) {
    faults.push(`${ch}: stroke order undecided: the stroke data's ${describe(plain)}`);
  }
  const order = decision && decision.order && validOrder(decision.order, medians.length) ? decision.order : null;
  return { order, disagree: !plain.agree, decision, faults, plain };
}

function describe(c) {
  const runs = c.runs.map((r) => r.kind).join('');
  const names = c.names.join(',') || 'none';
  if (c.counts) return `${c.runs.length} strokes (${runs}), cnchar-order ${c.names.length} (${names})`;
  return `strokes run ${runs}, cnchar-order names ${names}; they part at stroke ${c.at + 1}`;
}

module.exports = { firstRun, runsOf, compare, secondSource, readDecisions, strokeOrder, describe, validOrder };
