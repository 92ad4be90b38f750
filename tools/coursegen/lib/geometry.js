// Geometry of the stroke data: the 1024 box of hanzi-writer-data mapped onto the writing sheet and the
// character picture, outline flattening, the non-zero point-in-outline test and arc-length walks along
// medians.
'use strict';

// Character picture: 1272x1536 artwork pixels, as high as the window. The 1200x1200 sheet is centred
// vertically on the window, so it covers the picture's rows 168..1368 (x 0..1200); the sheet's
// 1000x1000 writing grid starts at (100, 100) of the sheet, that is (100, 268) of the picture.
const PICTURE_WIDTH = 1272;
const PICTURE_HEIGHT = 1536;
const SHEET_SIZE = 1200;
const SHEET_TOP = (PICTURE_HEIGHT - SHEET_SIZE) / 2;
const GRID_ORIGIN = 100; // in the sheet
const GRID_SIZE = 1000;
const BOX = 1024;
const BASELINE_TOP = 900;

// hanzi-writer box (x right, y up, top at 900) -> sheet pixels (x right, y down).
function toSheet([x, y]) {
  return [GRID_ORIGIN + (x * GRID_SIZE) / BOX, GRID_ORIGIN + ((BASELINE_TOP - y) * GRID_SIZE) / BOX];
}

// hanzi-writer box -> character picture pixels (x right, y down).
function toPicture(p) {
  const [x, y] = toSheet(p);
  return [x, SHEET_TOP + y];
}

// SVG path with M, L, Q, C, Z (all absolute) -> list of commands in sheet pixels,
// quadratics raised to cubics (c1 = p0 + 2/3 (q - p0), c2 = p2 + 2/3 (q - p2)).
function parseOutline(d) {
  const tokens = d.match(/[MLQCZ]|-?\d*\.?\d+(?:e-?\d+)?/gi);
  const cmds = [];
  let i = 0;
  let cur = [0, 0];
  let start = [0, 0];
  const num = () => Number(tokens[i++]);
  const pt = () => toSheet([num(), num()]);
  while (i < tokens.length) {
    const op = tokens[i++].toUpperCase();
    if (op === 'M') { cur = pt(); start = cur; cmds.push(['M', cur]); }
    else if (op === 'L') { cur = pt(); cmds.push(['L', cur]); }
    else if (op === 'Q') {
      const q = pt(); const p2 = pt(); const p0 = cur;
      const c1 = [p0[0] + (2 / 3) * (q[0] - p0[0]), p0[1] + (2 / 3) * (q[1] - p0[1])];
      const c2 = [p2[0] + (2 / 3) * (q[0] - p2[0]), p2[1] + (2 / 3) * (q[1] - p2[1])];
      cmds.push(['C', c1, c2, p2]); cur = p2;
    } else if (op === 'C') {
      const c1 = pt(); const c2 = pt(); const p2 = pt();
      cmds.push(['C', c1, c2, p2]); cur = p2;
    } else if (op === 'Z') { cmds.push(['Z']); cur = start; }
    else throw new Error(`unexpected path command ${op}`);
  }
  return cmds;
}

// Outline commands -> closed polygons (each a list of [x, y]), cubics cut into 16 pieces.
function flatten(cmds) {
  const polys = [];
  let poly = null;
  let cur = [0, 0];
  for (const c of cmds) {
    if (c[0] === 'M') { if (poly && poly.length > 2) polys.push(poly); poly = [c[1]]; cur = c[1]; }
    else if (c[0] === 'L') { poly.push(c[1]); cur = c[1]; }
    else if (c[0] === 'C') {
      const [, c1, c2, p] = c;
      for (let k = 1; k <= 16; k++) {
        const t = k / 16; const u = 1 - t;
        poly.push([
          u * u * u * cur[0] + 3 * u * u * t * c1[0] + 3 * u * t * t * c2[0] + t * t * t * p[0],
          u * u * u * cur[1] + 3 * u * u * t * c1[1] + 3 * u * t * t * c2[1] + t * t * t * p[1],
        ]);
      }
      cur = p;
    } else if (c[0] === 'Z') { if (poly && poly.length > 2) polys.push(poly); poly = null; }
  }
  if (poly && poly.length > 2) polys.push(poly);
  return polys;
}

// Non-zero winding rule, as the pictures are filled.
function inside(polys, [x, y]) {
  let winding = 0;
  for (const poly of polys) {
    for (let i = 0; i < poly.length; i++) {
      const [x0, y0] = poly[i];
      const [x1, y1] = poly[(i + 1) % poly.length];
      if (y0 <= y) {
        if (y1 > y && (x1 - x0) * (y - y0) - (x - x0) * (y1 - y0) > 0) winding++;
      } else if (y1 <= y && (x1 - x0) * (y - y0) - (x - x0) * (y1 - y0) < 0) winding--;
    }
  }
  return winding !== 0;
}

// Distance from p to the outline's boundary (used to prefer points well inside a stroke).
function boundaryDistance(polys, p) {
  let best = Infinity;
  for (const poly of polys) {
    for (let i = 0; i < poly.length; i++) {
      const a = poly[i]; const b = poly[(i + 1) % poly.length];
      const dx = b[0] - a[0]; const dy = b[1] - a[1];
      const len2 = dx * dx + dy * dy || 1;
      const t = Math.max(0, Math.min(1, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / len2));
      best = Math.min(best, Math.hypot(a[0] + t * dx - p[0], a[1] + t * dy - p[1]));
    }
  }
  return best;
}

const dist = (a, b) => Math.hypot(a[0] - b[0], a[1] - b[1]);

// Cumulative arc length at every vertex of a polyline.
function arcLengths(line) {
  const s = [0];
  for (let i = 1; i < line.length; i++) s.push(s[i - 1] + dist(line[i - 1], line[i]));
  return s;
}

// Point and unit direction at arc length t along a polyline.
function pointAt(line, s, t) {
  if (line.length === 1) return { p: line[0], d: [1, 0] };
  let i = 1;
  while (i < line.length - 1 && s[i] < t) i++;
  const seg = s[i] - s[i - 1] || 1;
  const f = Math.max(0, Math.min(1, (t - s[i - 1]) / seg));
  const a = line[i - 1]; const b = line[i];
  const len = dist(a, b) || 1;
  return { p: [a[0] + f * (b[0] - a[0]), a[1] + f * (b[1] - a[1])], d: [(b[0] - a[0]) / len, (b[1] - a[1]) / len] };
}

// Mean direction of the polyline between arc lengths t0 and t1.
function directionBetween(line, s, t0, t1) {
  const a = pointAt(line, s, t0).p; const b = pointAt(line, s, t1).p;
  const len = dist(a, b);
  return len < 1e-6 ? null : [(b[0] - a[0]) / len, (b[1] - a[1]) / len];
}

module.exports = {
  PICTURE_WIDTH, PICTURE_HEIGHT, SHEET_SIZE, SHEET_TOP, GRID_ORIGIN, GRID_SIZE, toSheet, toPicture,
  parseOutline, flatten, inside, boundaryDistance,
  dist, arcLengths, pointAt, directionBetween,
};
