// Turns one character of hanzi-writer-data into the lesson's stroke data: demonstration points,
// guide markers and animated hints, all in half-pixels of the character picture (y down).
// The geometry is worked out in sheet pixels; the sheet's top is the picture's row SHEET_TOP, a whole
// number of half-pixels, so the data are the sheet's half-pixels with DATA_TOP added to y.
'use strict';
const G = require('./geometry');
const Rule = require('./rule');

// Marker pictures are 80x80 artwork pixels; the animated hint is drawn 1.5 times larger.
const MARKER_HALF = 40;
const HINT_HALF = 60;

// Tunables (artwork pixels; the hit box of a marker is 140x140 on a 4:3 window).
// Most arc length between two markers of a stroke: the hit box width, so the boxes of neighbouring markers
// touch and every point of the median lies in some box; smaller = more markers, stricter on the path.
const MARKER_GAP = 140;
const TURN_ANGLE = 55;    // degrees; a sharper bend of the median gets a marker of its own
const TURN_REACH = 40;    // arc length on each side over which a bend is measured
const ANCHOR_CLEARANCE = 60; // a bend closer than this to the stroke's start or end is left to that marker
const HINT_GAP = 220;     // about one animated hint per this much stroke
const INSET = 4;          // a marker centre stays at least this far inside its stroke's outline

const TYPE_START = 0;
const TYPE_MIDDLE = 1;
const TYPE_END = 2;
const TYPE_HINT = 3;

// Demonstration: one point is drawn per 0.1 s tick; 8 to 14 points keep each stroke near one second
// (a little longer for a long stroke, so that its points stay close enough to follow its curve).
function demoPointCount(length) {
  return Math.max(8, Math.min(14, Math.round(7 + length / 100)));
}

const half = (v) => Math.round(v / 2);
const DATA_TOP = G.SHEET_TOP / 2;
const toData = ([x, y]) => [half(x), half(y) + DATA_TOP];

// Arc lengths of the bends of a median that deserve a marker, sharpest kept when two are close.
function bends(line, s) {
  const L = s[s.length - 1];
  const found = [];
  for (let i = 1; i < line.length - 1; i++) {
    const t = s[i];
    if (t < ANCHOR_CLEARANCE || L - t < ANCHOR_CLEARANCE) continue;
    const before = G.directionBetween(line, s, Math.max(0, t - TURN_REACH), t);
    const after = G.directionBetween(line, s, t, Math.min(L, t + TURN_REACH));
    if (!before || !after) continue;
    const cos = Math.max(-1, Math.min(1, before[0] * after[0] + before[1] * after[1]));
    const angle = (Math.acos(cos) * 180) / Math.PI;
    if (angle < TURN_ANGLE) continue;
    const last = found[found.length - 1];
    if (last && t - last.t < ANCHOR_CLEARANCE) {
      if (angle > last.angle) found[found.length - 1] = { t, angle };
    } else found.push({ t, angle });
  }
  return found.map((b) => b.t);
}

// Arc lengths of every start, bend, middle and end marker: bends split the stroke into pieces,
// each piece gets evenly spaced markers no more than MARKER_GAP apart.
function markerStations(line, s) {
  const L = s[s.length - 1];
  const anchors = [0, ...bends(line, s), L];
  const out = [{ t: 0, type: TYPE_START }];
  for (let k = 1; k < anchors.length; k++) {
    const a = anchors[k - 1]; const b = anchors[k];
    const pieces = Math.max(1, Math.ceil((b - a) / MARKER_GAP));
    for (let j = 1; j < pieces; j++) out.push({ t: a + ((b - a) * j) / pieces, type: TYPE_MIDDLE });
    out.push({ t: b, type: k === anchors.length - 1 ? TYPE_END : TYPE_MIDDLE });
  }
  // A dot too short for two markers keeps only its start and end, even if they overlap.
  return out;
}

// Data position (marker's top-left, half-pixels) whose centre lies inside the outline, as near to p as can be.
function placeMarker(polys, p, halfSize) {
  const topLeft = (q) => toData([q[0] - halfSize, q[1] - halfSize]);
  const centre = (d) => [2 * d[0] + halfSize, 2 * (d[1] - DATA_TOP) + halfSize];
  const ok = (d) => {
    const c = centre(d);
    return G.inside(polys, c) && G.boundaryDistance(polys, c) >= INSET;
  };
  const first = topLeft(p);
  if (ok(first)) return first;
  for (let r = 2; r <= 120; r += 2) {
    let best = null;
    for (let a = 0; a < 360; a += 10) {
      const q = [p[0] + r * Math.cos((a * Math.PI) / 180), p[1] + r * Math.sin((a * Math.PI) / 180)];
      const d = topLeft(q);
      if (ok(d) && (!best || G.dist(centre(d), p) < G.dist(centre(best), p))) best = d;
    }
    if (best) return best;
  }
  return first; // an outline thinner than 2*INSET everywhere near p: keep the median point
}

function angleOf(d) {
  const deg = Math.round((Math.atan2(d[1], d[0]) * 180) / Math.PI);
  return deg === -180 ? 180 : deg;
}

// Evenly spaced demonstration points that keep every bend of the median.
function demoStations(line, s) {
  const L = s[s.length - 1];
  const anchors = [0, ...bends(line, s), L];
  const total = demoPointCount(L) - 1;
  const ts = [0];
  let left = total;
  for (let k = 1; k < anchors.length; k++) {
    const a = anchors[k - 1]; const b = anchors[k];
    const share = k === anchors.length - 1 ? Math.max(1, left)
      : Math.max(1, Math.round((total * (b - a)) / (L || 1)));
    left -= share;
    for (let j = 1; j <= share; j++) ts.push(a + ((b - a) * j) / share);
  }
  return ts;
}

// One stroke: {demo: [{direction, start_point:[x,y], total_points}], guides: [{angle, position:[x,y], type}]}
function buildStroke(outline, median) {
  const polys = G.flatten(outline);
  const line = median.map(G.toSheet);
  const s = G.arcLengths(line);
  const L = s[s.length - 1];

  const demoPts = demoStations(line, s).map((t) => G.pointAt(line, s, t).p);
  const demo = demoPts.map((p, i) => {
    // The step this point starts (the last point: the step that ends at it).
    const [a, b] = i + 1 < demoPts.length ? [p, demoPts[i + 1]] : [demoPts[Math.max(0, i - 1)], p];
    const direction = Math.abs(b[0] - a[0]) >= Math.abs(b[1] - a[1]) ? 1 : 0;
    // Single points (total_points 1): a straight run would draw only 4 pixels a tick, far slower than a second a stroke.
    return { direction, start_point: toData(p), total_points: 1 };
  });

  const guides = [];
  for (const m of markerStations(line, s)) {
    const { p } = G.pointAt(line, s, m.t);
    const d = G.directionBetween(line, s, Math.max(0, m.t - 20), Math.min(L, m.t + 20)) || [1, 0];
    guides.push({ angle: angleOf(d), position: placeMarker(polys, p, MARKER_HALF), type: m.type });
  }
  const hints = Math.max(1, Math.min(4, Math.round(L / HINT_GAP)));
  for (let k = 0; k < hints; k++) {
    const t = ((k + 0.5) * L) / hints;
    const { p } = G.pointAt(line, s, t);
    const d = G.directionBetween(line, s, Math.max(0, t - 30), Math.min(L, t + 30)) || [1, 0];
    guides.push({ angle: angleOf(d), position: placeMarker(polys, p, HINT_HALF), type: TYPE_HINT });
  }
  return { demo, guides, length: L };
}


// Telling a character's strokes apart. The lesson accepts a trace that passes over every marker of the
// stroke asked for, so where a short stroke lies along a neighbour, tracing the neighbour can pass it.
// Such a stroke gets one of its markers moved to where the neighbour's path cannot reach its hit box:
// still on its own median's side of the stroke (within OWN_REACH of the median, so a right trace hits
// it) and inside the outline, or where the outline is too close to the neighbour, just past its far
// edge (at most OFF_EDGE outside it, the marker still covering the stroke).
const SEPARATION = Rule.HIT_HALF + 8; // Chebyshev distance a moved marker keeps from the neighbour's median
// How far a marker may go: the first limits hold for nearly every stroke; the second, looser ones only
// where the first find no place (bigger = markers further from where the stroke runs).
const LIMITS = [
  { ownReach: 36, offEdge: 14, radius: 60 },
  { ownReach: 46, offEdge: 24, radius: 84 },
  { ownReach: 56, offEdge: 32, radius: 100 },
];
const OFF_EDGE = LIMITS[LIMITS.length - 1].offEdge;
// px between the reports of a slow finger and of a quick one (1,500 px/s at 60 reports a second): the
// slow one crosses more hit boxes, the quick one inks a shorter path (so it can pass the length rule).
const REPORT_STEPS = [5, 25];

// Chebyshev distance from p to a polyline (the hit box is a square, so this is what it tests).
function boxDistance(line, p) {
  let best = Infinity;
  for (let i = 0; i < line.length; i++) {
    const a = line[i];
    const b = line[Math.min(i + 1, line.length - 1)];
    const n = Math.max(1, Math.ceil(G.dist(a, b)));
    for (let k = 0; k <= n; k++) {
      const x = a[0] + ((b[0] - a[0]) * k) / n; const y = a[1] + ((b[1] - a[1]) * k) / n;
      best = Math.min(best, Math.max(Math.abs(x - p[0]), Math.abs(y - p[1])));
    }
  }
  return best;
}

function polylineDistance(line, p) {
  let best = Infinity;
  for (let i = 1; i < line.length; i++) {
    const a = line[i - 1]; const b = line[i];
    const dx = b[0] - a[0]; const dy = b[1] - a[1];
    const f = Math.max(0, Math.min(1, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / (dx * dx + dy * dy || 1)));
    best = Math.min(best, G.dist([a[0] + f * dx, a[1] + f * dy], p));
  }
  return line.length === 1 ? G.dist(line[0], p) : best;
}

// Marker centres in sheet pixels, as the rule reads them.
const centreOf = (g) => {
  const half = g.type === TYPE_HINT ? HINT_HALF : MARKER_HALF;
  return [2 * g.position[0] + half, 2 * (g.position[1] - DATA_TOP) + half];
};
const ruleMarkers = (guides) => guides.map((g) => ({ type: g.type, centre: centreOf(g) }));

// The nearest place for one of stroke i's markers that the neighbour's median cannot reach, or null.
function separatingMove(stroke, polys, line, other, { ownReach, offEdge, radius }) {
  let best = null;
  stroke.guides.forEach((g, k) => {
    if (g.type === TYPE_HINT) return;
    const c = centreOf(g);
    for (let dx = -radius; dx <= radius; dx += 2) {
      for (let dy = -radius; dy <= radius; dy += 2) {
        const moved = Math.hypot(dx, dy);
        if (moved > radius) continue;
        const q = [c[0] + dx, c[1] + dy];
        const edge = G.boundaryDistance(polys, q);
        const within = G.inside(polys, q);
        if (within ? edge < INSET : edge > offEdge) continue;
        const cost = moved + (within ? 0 : 20);
        if (best && cost >= best.cost) continue;
        if (polylineDistance(line, q) > ownReach) continue;
        if (boxDistance(other, q) < SEPARATION) continue;
        best = { cost, k, position: toData([q[0] - MARKER_HALF, q[1] - MARKER_HALF]) };
      }
    }
  });
  return best;
}

// Moves markers until no other stroke's median passes a stroke; returns the pairs left [i, j].
function separateStrokes(strokes, outlines, medians) {
  const polys = outlines.map(G.flatten);
  const lines = medians.map((m) => m.map(G.toSheet));
  const passes = (i, j) => REPORT_STEPS.some((step) => Rule.accepts(ruleMarkers(strokes[i].guides), Rule.reports(lines[j], step)));
  for (let round = 0; round < 4; round++) {
    let moved = false;
    strokes.forEach((stroke, i) => {
      lines.forEach((other, j) => {
        if (i === j || !passes(i, j)) return;
        let move = null;
        for (const limits of LIMITS) {
          move = separatingMove(stroke, polys[i], lines[i], other, limits);
          if (move) break;
        }
        if (!move) return;
        stroke.guides[move.k] = { ...stroke.guides[move.k], position: move.position };
        moved = true;
      });
    });
    if (!moved) break;
  }
  const left = [];
  strokes.forEach((_, i) => lines.forEach((_, j) => { if (i !== j && passes(i, j)) left.push([i, j]); }));
  return left;
}

module.exports = {
  buildStroke, separateStrokes, OFF_EDGE, MARKER_HALF, HINT_HALF, MARKER_GAP, TYPE_START, TYPE_MIDDLE, TYPE_END, TYPE_HINT,
};
