// Synthetic stroke traces from hanzi-writer-data medians, for every course character: right ones
// (wobble, shift, denser and sparser sampling) and wrong ones (another stroke, a partial stroke, a tap,
// a scribble through all strokes, the stroke reversed). Deterministic: a seeded generator.
'use strict';

// Mulberry32: small, seeded, the same sequence on every run.
function rng(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// Walks a polyline and returns points `spacing` apart (plus the last point).
function resample(points, spacing) {
  if (points.length < 2) return points.map((p) => [...p]);
  const out = [[...points[0]]];
  let carry = 0;
  for (let i = 1; i < points.length; i++) {
    const [ax, ay] = points[i - 1], [bx, by] = points[i];
    const len = Math.hypot(bx - ax, by - ay);
    let d = spacing - carry;
    while (d <= len) {
      const t = d / len;
      out.push([ax + (bx - ax) * t, ay + (by - ay) * t]);
      d += spacing;
    }
    carry = len - (d - spacing);
  }
  const last = points[points.length - 1];
  const tail = out[out.length - 1];
  if (Math.hypot(last[0] - tail[0], last[1] - tail[1]) > 1e-6) out.push([...last]);
  return out;
}

function length(points) {
  let l = 0;
  for (let i = 1; i < points.length; i++)
    l += Math.hypot(points[i][0] - points[i - 1][0], points[i][1] - points[i - 1][1]);
  return l;
}

// The leading `fraction` of a polyline by arc length.
function head(points, fraction) {
  const target = length(points) * fraction;
  const out = [[...points[0]]];
  let run = 0;
  for (let i = 1; i < points.length; i++) {
    const [ax, ay] = points[i - 1], [bx, by] = points[i];
    const len = Math.hypot(bx - ax, by - ay);
    if (run + len >= target) {
      const t = len > 0 ? (target - run) / len : 0;
      out.push([ax + (bx - ax) * t, ay + (by - ay) * t]);
      return out;
    }
    run += len;
    out.push([bx, by]);
  }
  return out;
}

// A child's wobble: each median point moved by up to ±amount on each axis, the path between
// them straight, as a hand drifts off the line and back.
function wobble(points, amount, random) {
  return points.map(([x, y]) => [x + amount * (2 * random() - 1), y + amount * (2 * random() - 1)]);
}

// The 1024 box (y up, top at 900) into the stroke data's half-pixels from the top-left of the
// 1272 x 1536 picture, whose rows 168..1368 the sheet covers, its grid 100 px inside the sheet.
function toData([x, y]) {
  const px = 100 + (x * 1000) / 1024;
  const py = 168 + 100 + ((900 - y) * 1000) / 1024;
  return [Math.round((px / 2) * 100) / 100, Math.round((py / 2) * 100) / 100];
}

const kSpacing = 12;  // box units between reported points: about 700 px/s at 60 frames a second
const kinds = [
  // [kind, correct?]
  ['wobble30', true], ['wobble60', true], ['tremor', true], ['shift', true], ['dense', true], ['sparse', true],
  ['other', false], ['partial40', false], ['tap', false], ['scribble', false], ['reversed', false],
  // Two touches, the finger lifted half-way: judged as the lesson judges a child trying again.
  ['halves', true], ['reversed-halves', false],
];

// chars: [{ch, key}] -> [{id, key, ch, stroke, kind, correct, points (1024 box), attempts}]; attempts,
// when set, are the touches made one after the other (points is then the whole path).
function makeTraces(chars, loadChar, seed = 20240601) {
  const random = rng(seed);
  // The two-touch kinds draw from a generator of their own, so the one-touch traces stay as they were.
  const randomHalves = rng(seed + 1);
  const traces = [];
  for (const { ch, key } of chars) {
    const medians = loadChar(ch).medians;
    const n = medians.length;
    medians.forEach((median, k) => {
      const add = (kind, points, attempts) => {
        const correct = kinds.find((x) => x[0] === kind)[1];
        traces.push({ id: `${key}:${k}:${kind}`, key, ch, stroke: k, kind, correct, points, attempts });
      };
      add('wobble30', resample(wobble(median, 30, random), kSpacing));
      add('wobble60', resample(wobble(median, 60, random), kSpacing));
      // A shaky hand: the ±30 drift plus a jitter of ±10 on every reported point.
      add('tremor', wobble(resample(wobble(median, 30, random), kSpacing), 10, random));
      const angle = 2 * Math.PI * random();
      add('shift', resample(wobble(median, 10, random), kSpacing)
        .map(([x, y]) => [x + 45 * Math.cos(angle), y + 45 * Math.sin(angle)]));
      add('dense', resample(wobble(median, 30, random), kSpacing / 3));
      add('sparse', resample(wobble(median, 30, random), kSpacing * 3));
      if (n > 1) {
        const other = (k + 1 + Math.floor(random() * (n - 1))) % n;
        add('other', resample(wobble(medians[other], 30, random), kSpacing));
        add('scribble', resample(wobble([].concat(...medians), 30, random), kSpacing));
      }
      add('partial40', resample(wobble(head(median, 0.4), 30, random), kSpacing));
      add('tap', [[...median[0]]]);
      add('reversed', resample(wobble(median, 30, random), kSpacing).reverse());
      const split = (points) => {
        const half = Math.floor(points.length / 2);
        return [points.slice(0, half + 1), points.slice(half)];
      };
      const whole = resample(wobble(median, 30, randomHalves), kSpacing);
      if (whole.length >= 4) {
        add('halves', whole, split(whole));
        add('reversed-halves', whole, split([...whole].reverse()));
      }
    });
  }
  return traces;
}

module.exports = { makeTraces, resample, head, length, toData, kinds, rng };
