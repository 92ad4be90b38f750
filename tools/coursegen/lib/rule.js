// The lesson's stroke rule as the course tools simulate it, on a 2048x1536 window where one picture
// pixel is one screen unit: a trace passes when every start, middle and end marker's hit box (the
// 80x80 marker grown by 30 px a side) holds one of its reported points, and its inked path is neither
// much longer than the stroke (at most PATH_FACTOR x (guide path + two marker widths), the guide path
// being the markers' centres joined in order) nor a tap (shorter than one marker width, and more than one
// marker width shorter than the guide path). Markers are {type, centre: [x, y]} in picture pixels.
'use strict';
const G = require('./geometry');

const HIT_HALF = 70;
const MARKER_WIDTH = 80;
const PATH_FACTOR = 2; // the lesson's tunable: bigger = more lenient
const TYPE_HINT = 3;

// Points a finger reports along a path: every `step` px and the end.
function reports(line, step) {
  if (!line.length) return [];
  const s = G.arcLengths(line);
  const L = s[s.length - 1];
  const out = [];
  for (let t = 0; t < L; t += step) out.push(G.pointAt(line, s, t).p);
  out.push(line[line.length - 1]);
  return out;
}

function guidePath(need) {
  let length = 0;
  for (let i = 1; i < need.length; i++) length += G.dist(need[i - 1].centre, need[i].centre);
  return length;
}

const inHitBox = (m, p) => Math.abs(p[0] - m.centre[0]) <= HIT_HALF && Math.abs(p[1] - m.centre[1]) <= HIT_HALF;

// Whether the reported points `points` of one attempt pass the stroke with these markers.
function accepts(markers, points) {
  const need = markers.filter((m) => m.type !== TYPE_HINT);
  if (!points.length) return false;
  if (!need.every((m) => points.some((p) => inHitBox(m, p)))) return false;
  if (need.length < 2) return true;
  const ink = G.arcLengths(points)[points.length - 1];
  const guide = guidePath(need);
  if (ink > PATH_FACTOR * (guide + 2 * MARKER_WIDTH)) return false;
  // A touch within one marker width of the guide path is an attempt at the stroke, not a tap.
  return !(ink < MARKER_WIDTH && ink < guide - MARKER_WIDTH);
}

module.exports = { accepts, reports, HIT_HALF, MARKER_WIDTH, PATH_FACTOR };
