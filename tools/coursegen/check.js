#!/usr/bin/env node
// Checks the generated course in RESOURCES against course.tsv and the stroke data:
// the list is a binary property list, parses (with Python's plistlib) and reads as the lesson reads
// it, stroke and guide counts match, every marker centre lies inside its own stroke, every implied
// file exists with its size, the font covers every text; places markers, hit boxes and demonstration
// points with the lesson's own formulas on a window and compares them with the medians mapped through
// the writing sheet; then simulates traces against the markers and prints rates.
//   node check.js RESOURCES          exit 1 on any fault
'use strict';
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const { readCourse, strokeData, rawStrokeData, readRetired, courseTable, SHIPPED_TABLE } = require('./lib/course');
const { readDecisions, strokeOrder } = require('./lib/bishun');
const { readReview } = require('./lib/review');
const { readingFaults } = require('./lib/readings');
const G = require('./lib/geometry');
const { MARKER_HALF, HINT_HALF, OFF_EDGE } = require('./lib/strokes');
const { pinyin } = require('pinyin-pro');
const ToJyutping = require('to-jyutping');
const { loadUnihan } = require('./lib/unihan');
const Rule = require('./lib/rule');
const { orderFaults, extraBandStarts, groupName } = require('./lib/order');
const { cardWords } = require('./lib/cedict');
const { cardFaults, pictureFaults } = require('./lib/content');
const { READING_FONT, LOOKALIKES, MOST_OVERLAP } = require('./lib/fonts');

const res = process.argv[2];
if (!res) { console.error('usage: check.js RESOURCES'); process.exit(2); }
const D = path.join(res, 'data/qiaolumen');
const faults = [];
const fault = (msg) => { if (faults.length < 200) console.log(`FAULT ${msg}`); faults.push(msg); };

// The lesson's readers: integers through the C library's decimal conversion, points as "{x,y}".
const atoi = (s) => { const m = /^\s*[+-]?\d+/.exec(String(s)); return m ? parseInt(m[0], 10) : 0; };
function pointText(s) {
  s = String(s);
  const comma = s.indexOf(',');
  if (comma < 0) return [0, 0];
  const x = atoi(s.slice(1, comma));
  const close = s.indexOf('}', comma);
  return [x, close < 0 ? 0 : atoi(s.slice(comma + 1, close))];
}

function pngSize(file) {
  const b = fs.readFileSync(file);
  if (b.length < 24 || b.toString('latin1', 1, 4) !== 'PNG') return null;
  return [b.readUInt32BE(16), b.readUInt32BE(20)];
}

function expectFile(rel, size) {
  const file = path.join(D, rel);
  if (!fs.existsSync(file)) { fault(`missing ${rel}`); return; }
  if (size) {
    const got = pngSize(file);
    if (!got || got[0] !== size[0] || got[1] !== size[1]) fault(`${rel}: ${got} instead of ${size}`);
  } else if (fs.statSync(file).size < 200) fault(`${rel}: only ${fs.statSync(file).size} bytes`);
}

// The lesson's placement on a W x H window (y up from the bottom-left corner), computed with its own
// formulas from the sizes of the pictures it loads: the sheet (and the pad over it) at (sx, sy), the
// character picture at (wordOffsetx, wordOffsety), both by their bottom-left corners.
function lessonScreen(W, H, sheetSize, pictureSize) {
  const t = Math.trunc;
  const s = H / 1536;
  const sheetW = t(sheetSize[0] * s); const sheetH = t(sheetSize[1] * s);
  const sx = t(W - sheetW - t(s * 72)); const sy = t((H - sheetH) * 0.5);
  const bw = t(pictureSize[0] * s); const bh = t(pictureSize[1] * s);
  const wordOffsetx = t(W - bw); const wordOffsety = t((H - bh) * 0.5);
  const scaled = (v) => (v * 2 * H) / 1536;
  const m = t((W * 60) / 2048); const half = Math.floor(m / 2);
  return {
    W, H, s, sx, sy, sheetH, wordOffsetx, wordOffsety,
    // Centre of a marker sprite of on-screen size w x h at data position [x, y].
    marker: ([x, y], w, h) => [t(wordOffsetx + scaled(x) + w * 0.5), t(wordOffsety + H - scaled(y) - h * 0.5)],
    // Hit rectangle: bottom-left corner, width and height.
    hitBox: ([x, y], w, h) => ({
      x: t(wordOffsetx + scaled(x) - half), y: t(wordOffsety + H - scaled(y) - h - half), w: t(m + w), h: t(m + h),
    }),
    // A demonstration point as the pad converts it into its own coordinates; the pad lies at (sx, sy)
    // and its frame is the sheet's, so its frame height is the sheet's height.
    demo: ([x, y]) => [scaled(x) + wordOffsetx - sx, sheetH - scaled(y) + sy + wordOffsety],
    // A sheet pixel (x right, y down from the sheet's top-left corner) on the screen.
    fromSheet: ([x, y]) => [sx + x * s, sy + sheetH - y * s],
    toSheet: ([x, y]) => [(x - sx) / s, (sy + sheetH - y) / s],
  };
}

// Distance from p to a polyline.
function polylineDistance(line, p) {
  let best = G.dist(line[0], p);
  for (let i = 1; i < line.length; i++) {
    const a = line[i - 1]; const b = line[i];
    const dx = b[0] - a[0]; const dy = b[1] - a[1];
    const f = Math.max(0, Math.min(1, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / (dx * dx + dy * dy || 1)));
    best = Math.min(best, G.dist([a[0] + f * dx, a[1] + f * dy], p));
  }
  return best;
}

// Windows the lesson's formulas are checked on. Tolerance in screen pixels: the half-pixel rounding of
// the data (up to 1 artwork pixel on each axis), and where the scale is not whole, the lesson's
// truncations of the sheet, picture and marker positions (up to 4 pixels in all).
const ROUNDING = Math.SQRT2 + 1e-9;
const WINDOWS = [
  { W: 2048, H: 1536, tol: ROUNDING },
  { W: 1920, H: 1080, tol: (ROUNDING * 1080) / 1536 + 4 },
];
// A start marker is moved off the median's start only when that lies within 4 px of its outline's edge;
// placeMarker searches up to this far.
const MOVE_REACH = 120;
const EXAMPLES = ['人', '口', '九'];
let markerSizes = []; // the marker pictures' sizes, start, middle, end, animated hint

// Stroke i of a character placed on a window by the lesson's formulas (L), against its median and
// outline mapped onto the screen through the writing sheet. Records the worst offset in win.
function checkLessonPlacement(win, L, { row, i, demo, guides, median: box, outline }) {
  const where = `${row.key} stroke ${i + 1} on ${win.W}x${win.H}`;
  const median = box.map((p) => L.fromSheet(G.toSheet(p)));
  const demoScreen = demo.map((seg) => {
    const [x, y] = L.demo(pointText(seg.start_point));
    return [x + L.sx, y + L.sy];
  });
  const off = (what, e) => {
    win.worst = Math.max(win.worst, e);
    if (e > win.tol) fault(`${where}: ${what} ${e.toFixed(1)} px off the median`);
  };
  off('first demonstration point', G.dist(demoScreen[0], median[0]));
  off('last demonstration point', G.dist(demoScreen[demoScreen.length - 1], median[median.length - 1]));
  demoScreen.forEach((p, k) => off(`demonstration point ${k + 1}`, polylineDistance(median, p)));
  for (const g of guides) {
    const type = Math.max(0, Math.min(3, atoi(g.type)));
    const pos = pointText(g.position);
    const [w, h] = markerSizes[type].map((v) => v * L.s * (type === 3 ? 1.5 : 1));
    const c = L.marker(pos, w, h);
    win.markers++;
    if (!onStroke(outline, L.toSheet(c), win.tol / L.s)) fault(`${where}: type ${type} marker at ${c} is off its stroke`);
    if (type === 3) continue;
    const hit = L.hitBox(pos, w, h);
    const hitCentre = [hit.x + hit.w / 2, hit.y + hit.h / 2];
    if (G.dist(hitCentre, c) > win.tol) fault(`${where}: hit box centred at ${hitCentre}, its marker at ${c}`);
    if (type !== 0) continue;
    win.starts++;
    const e = G.dist(c, median[0]);
    if (e <= win.tol) win.startsOnMedian++;
    else if (e > MOVE_REACH * L.s + win.tol) fault(`${where}: start marker ${e.toFixed(0)} px from the median's start`);
    if (win.examples && i === 0 && EXAMPLES.includes(row.char)) {
      const sp = G.toSheet(box[0]).map((v) => Math.round(v * 10) / 10);
      const dp = pointText(demo[0].start_point);
      const [px, py] = L.demo(dp);
      win.examples.push(
        `check: ${row.char} stroke 1 on ${win.W}x${win.H}: median start at sheet pixel (${sp}), on the screen `
          + `(${L.sx} + ${sp[0]}, ${L.sy} + ${L.sheetH} - ${sp[1]}) = (${median[0].map((v) => v.toFixed(1))})`,
        `check:   start marker {${pos}} by the lesson: (${L.wordOffsetx} + ${2 * pos[0]} + ${w / 2}, `
          + `${L.wordOffsety} + ${L.H} - ${2 * pos[1]} - ${h / 2}) = (${c})`,
        `check:   first demonstration point {${dp}} by the pad: (${2 * dp[0]} + ${L.wordOffsetx} - ${L.sx}, `
          + `${L.sheetH} - ${2 * dp[1]} + ${L.sy} + ${L.wordOffsety}) = (${px}, ${py}); + pad (${L.sx}, ${L.sy}) `
          + `= (${demoScreen[0]})`,
      );
    }
  }
}

// A marker centre lies inside its stroke, or (where a neighbouring stroke runs too close for the hit
// box to tell them apart) at most OFF_EDGE past the outline's edge, the marker still covering the stroke.
function onStroke(polys, c, slack) {
  return G.inside(polys, c) || G.boundaryDistance(polys, c) <= OFF_EDGE + slack;
}

// Deterministic random numbers for the trace simulation.
function rng(seed) {
  let s = seed >>> 0;
  return () => { s = (s * 1664525 + 1013904223) >>> 0; return s / 4294967296; };
}

// Points a finger reports along a path: every 25 px (1,500 px/s at 60 reports a second) and the end.
const STEP = 25;

// A child's wobbly trace of a median: smooth sideways wobble up to `amp`, the whole trace shifted
// and its ends overshot or cut short by up to amp / 2.
function wobbly(line, amp, rand) {
  const s = G.arcLengths(line);
  const L = s[s.length - 1];
  const a = amp * (rand() * 2 - 1);
  const p1 = rand() * 6.283; const p2 = rand() * 6.283;
  const shift = [(rand() * 2 - 1) * amp / 2, (rand() * 2 - 1) * amp / 2];
  const t0 = (rand() * 2 - 1) * amp / 2; const t1 = L + (rand() * 2 - 1) * amp / 2;
  const out = [];
  for (let t = t0; t <= t1 + 1e-9; t += 5) {
    const tc = Math.max(0, Math.min(L, t));
    const { p, d } = G.pointAt(line, s, tc);
    const extra = t - tc;
    const off = a * (0.6 * Math.sin((6.283 * t) / 300 + p1) + 0.4 * Math.sin((6.283 * t) / 110 + p2));
    out.push([p[0] + d[0] * extra - d[1] * off + shift[0], p[1] + d[1] * extra + d[0] * off + shift[1]]);
  }
  return out;
}

// Reports of a trace as the check simulates them, every STEP px; another stroke's median is also tried
// with reports every DENSE_STEP px (a slow finger), the harder case for telling strokes apart.
const DENSE_STEP = 5;
const accepted = (markers, trace, step = STEP) => Rule.accepts(markers, Rule.reports(trace, step));

function main() {
  const rows = readCourse(courseTable());
  const plistFile = path.join(D, 'LetterStructure~ipad.plist');
  const fontFile = path.join(res, 'fonts/hkww.ttf');
  const textFile = path.join(__dirname, 'ui_text.txt');
  const wanted = `${fs.readFileSync(textFile, 'utf8')}${rows.map((r) => r.char + r.pinyin).join('')}`;
  const tmpChars = path.join(require('os').tmpdir(), `coursegen-check-${process.pid}.txt`);
  const tmpReadings = path.join(require('os').tmpdir(), `coursegen-check-${process.pid}-readings.txt`);
  fs.writeFileSync(tmpChars, wanted);
  fs.writeFileSync(tmpReadings, rows.map((r) => `${r.pinyin} ${r.jyutping}`).join('\n'));
  let parsed;
  try {
    parsed = JSON.parse(execFileSync('/usr/bin/python3', [path.join(__dirname, 'lib/plistread.py'), plistFile, fontFile, tmpChars,
      READING_FONT, tmpReadings], { maxBuffer: 1 << 30 }).toString('utf8'));
  } finally { fs.unlinkSync(tmpChars); fs.unlinkSync(tmpReadings); }
  if (parsed.font_missing.length) fault(`font lacks ${parsed.font_missing.join('')}`);
  // Readings are drawn in the reading font: it has every letter of them and draws tone digits apart
  // from the letters they could be taken for.
  if (parsed.reading_font_missing.length) fault(`reading font lacks ${parsed.reading_font_missing.join('')}`);
  const renderer = path.join(__dirname, 'build/coursegen-render');
  const lookalikes = execFileSync(renderer, ['lookalike', READING_FONT, LOOKALIKES.join(',')]).toString('utf8')
    .trim().split('\n').map((l) => l.split(' '));
  if (lookalikes.length !== LOOKALIKES.length) fault(`reading font: ${lookalikes.length} of ${LOOKALIKES.length} pairs compared`);
  for (const [pair, overlap] of lookalikes) {
    if (!(Number(overlap) <= MOST_OVERLAP)) fault(`reading font draws ${pair[0]} and ${pair[1]} alike (overlap ${overlap})`);
  }
  // The lesson loads the binary form (run --xml writes the XML one for review).
  const magic = Buffer.alloc(8);
  const fd = fs.openSync(plistFile, 'r');
  fs.readSync(fd, magic, 0, 8, 0);
  fs.closeSync(fd);
  if (magic.toString('latin1') !== 'bplist00') fault('LetterStructure~ipad.plist is not a binary property list');
  const plistBytes = fs.statSync(plistFile).size;

  // Pictures the lesson places (the contract's sizes where a picture is missing).
  const sheetFile = path.join(D, 'common/writing_sheet_bg@2x~ipad.png');
  const sheetSize = (fs.existsSync(sheetFile) && pngSize(sheetFile)) || [G.SHEET_SIZE, G.SHEET_SIZE];
  markerSizes = ['start', 'middle', 'end', 'animating'].map((n) => {
    const f = path.join(D, `common/writing_guide_point_${n}@2x~ipad.png`);
    return (fs.existsSync(f) && pngSize(f)) || [2 * MARKER_HALF, 2 * MARKER_HALF];
  });
  // Per window: worst offset, counts, and (first window only) the worked examples printed at the end.
  const screen = WINDOWS.map((w, k) => ({
    ...w, worst: 0, starts: 0, startsOnMedian: 0, markers: 0, examples: k ? null : [],
  }));

  // Readings: where the table differs from pinyin-pro, to-jyutping or Unihan, its note must say why.
  const unihan = loadUnihan();
  for (const row of rows) {
    const u = unihan.get(row.char) || {};
    const others = [pinyin(row.char), (u.kMandarin || '').split(' ')[0]];
    const othersC = [ToJyutping.getJyutpingText(row.char), (u.kCantonese || '').split(' ')[0]];
    if ((others.some((r) => r !== row.pinyin) || othersC.some((r) => r !== row.jyutping)) && !row.note) {
      fault(`${row.char} ${row.key}: ${row.pinyin} ${row.jyutping} differs from ${others.join('/')} ${othersC.join('/')} without a note`);
    }
  }

  // The larger course's further characters: readings by the rules of lib/readings.js, or an override
  // listed with its ground in review.tsv.
  const shippedRows = courseTable() === SHIPPED_TABLE ? rows.length : readCourse(SHIPPED_TABLE).length;
  const reviewed = readReview();
  for (const f of readingFaults(rows.slice(shippedRows), unihan, reviewed)) fault(`reading: ${f}`);
  // A character that left the shipped course is taught in the larger one under its key (readCourse
  // refuses another key), so that writings saved for it still name it.
  if (courseTable() !== SHIPPED_TABLE) {
    const here = new Set(rows.map((r) => r.char));
    for (const [c, key] of readRetired()) if (!here.has(c)) fault(`${c} (${key}) left the shipped course and is missing here`);
  } else {
    for (const r of rows) if (readRetired().has(r.char)) fault(`${r.char} is in retired.tsv and in the course`);
  }

  // Stroke order: the stroke data's against cnchar-order's (lib/bishun.js). Where they part, the review
  // file decides, and the data is built in the decided order (compared with the list further down).
  const decisions = readDecisions();
  const orderStats = { disagree: 0, reordered: 0, kept: 0 };
  for (const row of rows) {
    const r = strokeOrder(row.char, rawStrokeData(row.char).medians, decisions);
    for (const f of r.faults) fault(`stroke order: ${f}`);
    if (r.disagree) orderStats.disagree++;
    if (r.decision && r.order) orderStats.reordered++;
    else if (r.decision) orderStats.kept++;
  }

  // Pictures mean their character, and no two characters of different meaning have pictures of one
  // family (lib/content.js); a character without one has a card of words (checked when the table is read).
  for (const f of pictureFaults(rows)) fault(`picture: ${f}`);
  const byPicture = new Set(rows.filter((r) => r.emoji).map((r) => r.emoji));
  // Word cards: the character in each word read as taught; one word, one pinyin; 一 and 不 marked by
  // the rule; no names, no word unfit for a child, in another sense or with an old glyph.
  const cards = rows.filter((r) => !r.emoji).map((r) => cardWords(r).map((w) => ({ char: r.char, taught: r.pinyin, ...w })));
  for (const w of cards.flat()) {
    const k = [...w.word].indexOf(w.char);
    const plainOf = (x) => x.normalize('NFD').replace(/[\u0300-\u036f]/g, '');
    const shown = w.syllables[k];
    const taught = w.taught.normalize('NFC');
    const sandhi = w.char === '一' || w.char === '不';
    const neutral = shown.normalize('NFD') === plainOf(shown);
    if (shown !== taught && !(neutral && plainOf(shown) === plainOf(taught)) && !sandhi) {
      fault(`card: ${w.char}'s card word ${w.word} reads ${w.char} ${shown}, taught ${taught}`);
    }
  }
  for (const f of cardFaults(cards.flat(), (c) => c.tones)) fault(`card: ${f}`);
  const cardWordsFound = cards.flat().filter((w) => w.fromDictionary).length;

  // The course order keeps its rules (lib/order.js).
  // In the larger course the characters after the shipped ones come in bands by use (lib/order.js).
  const strokeCount = new Map(rows.map((r) => [r.char, strokeData(r.char).strokes.length]));
  const shippedCount = courseTable() === SHIPPED_TABLE ? rows.length : readCourse(SHIPPED_TABLE).length;
  const place = new Map(rows.map((r, i) => [r.char, i]));
  const groupOf = (c) => groupName(c) || (place.get(c) >= shippedCount ? 'further' : undefined);
  for (const f of orderFaults(rows.map((r) => r.char), (c) => strokeCount.get(c), groupOf,
    extraBandStarts(shippedCount, rows.length))) fault(`order: ${f}`);

  const keys = parsed.keys;
  if (keys.join() !== rows.map((r) => r.key).join()) fault('root keys are not the course keys in course order');
  const stats = { strokes: 0, markers: 0, demo: 0, good: 0, goodN: 0, good60: 0, good60N: 0,
    half: 0, halfN: 0, offEdge: 0, short: 0, shortN: 0, other: 0, otherN: 0, demoTicks: [], seconds: [] };
  const otherAccepted = [];
  const rand = rng(12345);
  for (const row of rows) {
    const e = parsed.root[row.key];
    const ipad = e && e.iPad;
    if (!ipad) { fault(`${row.key}: no iPad entry`); continue; }
    for (const k of ['bg_image_name', 'stroke_width', 'demo_writing_points', 'guiding_point_images']) {
      if (!(k in ipad)) fault(`${row.key}: no ${k}`);
    }
    const base = String(ipad.bg_image_name).split('.png')[0];
    if (atoi(ipad.stroke_width) <= 0) fault(`${row.key}: stroke width ${ipad.stroke_width}`);
    expectFile(`letter/${base}@2x~ipad.png`, [G.PICTURE_WIDTH, G.PICTURE_HEIGHT]);
    expectFile(`letter/letter_stroke_${row.key}@2x~ipad.png`, [1200, 1200]);
    expectFile(`letter_thumb/L_${row.key}@2x~ipad.png`, [160, 160]);
    expectFile(`letter_image/element_${row.stem}@2x~ipad.png`, [680, 680]);
    expectFile(`sound/pronunciation_pth_${row.stem}.mp3`);
    expectFile(`sound/pronunciation_canton_${row.stem}.mp3`);

    const data = strokeData(row.char);
    const demo = ipad.demo_writing_points || [];
    const guides = ipad.guiding_point_images || [];
    if (demo.length !== data.strokes.length || guides.length !== data.strokes.length) {
      fault(`${row.key}: ${data.strokes.length} strokes, ${demo.length} demo groups, ${guides.length} guide groups`);
      continue;
    }
    // Outlines in sheet pixels (reached from the screen through the sheet alone) and in picture pixels.
    const sheetPolys = data.strokes.map((d) => G.flatten(G.parseOutline(d)));
    const polys = sheetPolys.map((ps) => ps.map((poly) => poly.map(([x, y]) => [x, y + G.SHEET_TOP])));
    const picture = path.join(D, `letter/${base}@2x~ipad.png`);
    const pictureSize = (fs.existsSync(picture) && pngSize(picture)) || [G.PICTURE_WIDTH, G.PICTURE_HEIGHT];
    const medians = data.medians.map((m) => m.map(G.toPicture));
    const markerSets = [];
    data.strokes.forEach((_, i) => {
      stats.strokes++;
      let ticks = 0;
      for (const seg of demo[i]) {
        const dir = atoi(seg.direction); const n = atoi(seg.total_points);
        const [x, y] = pointText(seg.start_point);
        if (n >= 2 && dir !== 0 && dir !== 1) fault(`${row.key} stroke ${i + 1}: run with direction ${dir}`);
        if (x < 0 || 2 * x > G.SHEET_SIZE || 2 * y < G.SHEET_TOP || 2 * y > G.SHEET_TOP + G.SHEET_SIZE) {
          fault(`${row.key} stroke ${i + 1}: demo point {${x},${y}} off the sheet`);
        }
        // A run of n half-pixels is n screen points at 1536 high, of which every fourth and the last are drawn, one a tick.
        ticks += n < 2 ? 1 : Math.floor((2 * n - 1) / 4) + 1 + ((2 * n - 1) % 4 ? 1 : 0);
        stats.demo++;
      }
      stats.demoTicks.push(ticks);
      const markers = guides[i].map((g) => {
        const type = atoi(g.type);
        const [x, y] = pointText(g.position);
        const half = type === 3 ? HINT_HALF : MARKER_HALF;
        return { type, angle: atoi(g.angle), centre: [2 * x + half, 2 * y + half] };
      });
      markerSets.push(markers);
      const count = (t) => markers.filter((m) => m.type === t).length;
      if (count(0) !== 1) fault(`${row.key} stroke ${i + 1}: ${count(0)} start markers`);
      if (count(2) !== 1) fault(`${row.key} stroke ${i + 1}: ${count(2)} end markers`);
      if (markers.some((m) => m.type < 0 || m.type > 3)) fault(`${row.key} stroke ${i + 1}: unknown marker type`);
      for (const m of markers) {
        stats.markers++;
        if (!G.inside(polys[i], m.centre)) stats.offEdge++;
        if (!onStroke(polys[i], m.centre, 1)) fault(`${row.key} stroke ${i + 1}: type ${m.type} marker at ${m.centre.map(Math.round)} is outside the stroke`);
        if (m.angle < -180 || m.angle > 180) fault(`${row.key} stroke ${i + 1}: angle ${m.angle}`);
      }
      for (const win of screen) {
        checkLessonPlacement(win, lessonScreen(win.W, win.H, sheetSize, pictureSize), {
          row, i, demo: demo[i], guides: guides[i], median: data.medians[i], outline: sheetPolys[i],
        });
      }
      // Traces: wobbly right ones, the first half only.
      for (let k = 0; k < 4; k++) {
        stats.goodN++; if (accepted(markers, wobbly(medians[i], 30, rand))) stats.good++;
        stats.good60N++; if (accepted(markers, wobbly(medians[i], 60, rand))) stats.good60++;
      }
      const s = G.arcLengths(medians[i]);
      const L = s[s.length - 1];
      const halfLine = [];
      for (let t = 0; t <= L / 2; t += 5) halfLine.push(G.pointAt(medians[i], s, t).p);
      stats.halfN++; if (accepted(markers, halfLine)) stats.half++;
      // A curved or bent stroke written as a straight line from its start to its end.
      const chord = [medians[i][0], medians[i][medians[i].length - 1]];
      const sag = Math.max(...medians[i].map((p) => {
        const [a, b] = chord; const len = G.dist(a, b) || 1;
        return Math.abs((b[0] - a[0]) * (a[1] - p[1]) - (a[0] - p[0]) * (b[1] - a[1])) / len;
      }));
      if (sag > 100) {
        const straight = [];
        for (let k = 0; k <= 40; k++) straight.push([chord[0][0] + ((chord[1][0] - chord[0][0]) * k) / 40, chord[0][1] + ((chord[1][1] - chord[0][1]) * k) / 40]);
        stats.shortN++; if (accepted(markers, straight)) stats.short++;
      }
    });
    // Another stroke of the same character traced where this one is asked for.
    markerSets.forEach((markers, i) => {
      medians.forEach((m, j) => {
        if (i === j) return;
        stats.otherN++;
        if (accepted(markers, m) || accepted(markers, m, DENSE_STEP)) { stats.other++; otherAccepted.push(`${row.char}${i + 1}<-${j + 1}`); }
      });
    });
  }
  const pct = (a, n) => `${((100 * a) / Math.max(1, n)).toFixed(1)} %`;
  const ticks = stats.demoTicks.sort((a, b) => a - b);
  console.log(`check: ${rows.length} characters, ${stats.strokes} strokes, ${stats.markers} guide points, ${stats.demo} demo records`);
  console.log(`check: ${rows.length - cards.length} pictures (${byPicture.size} different), ${cards.length} word cards; `
    + `${cardWordsFound} of ${cards.flat().length} card words read from CC-CEDICT, the rest by pinyin-pro`);
  console.log(`check: stroke order against cnchar-order: ${orderStats.disagree} characters part from it, every one decided in `
    + `review.tsv; ${orderStats.reordered} reordered, ${orderStats.kept} kept as the stroke data has them`);
  console.log(`check: demonstration ${(ticks[0] / 10).toFixed(1)}-${(ticks[ticks.length - 1] / 10).toFixed(1)} s a stroke (median ${(ticks[ticks.length >> 1] / 10).toFixed(1)} s)`);
  console.log(`check: traces at ${STEP} px a report accepted: right with ±30 wobble ${pct(stats.good, stats.goodN)}, ±60 ${pct(stats.good60, stats.good60N)}; `
    + `first half ${pct(stats.half, stats.halfN)}; a bent stroke cut straight ${pct(stats.short, stats.shortN)} of ${stats.shortN}; another stroke of the character ${pct(stats.other, stats.otherN)}`);
  // Tracing one stroke where another is asked for must never pass (character, stroke asked <- stroke traced).
  if (otherAccepted.length) fault(`other strokes accepted: ${otherAccepted.slice(0, 40).join(' ')}${otherAccepted.length > 40 ? ' …' : ''}`);
  console.log(`check: ${stats.offEdge} markers set just past their stroke's edge, away from a neighbour that would pass them`);
  for (const w of screen) {
    const L = lessonScreen(w.W, w.H, sheetSize, [G.PICTURE_WIDTH, G.PICTURE_HEIGHT]);
    console.log(`check: lesson on ${w.W}x${w.H}: sheet at (${L.sx}, ${L.sy}), picture at (${L.wordOffsetx}, ${L.wordOffsety}); `
      + `demonstration points within ${w.worst.toFixed(2)} px of the medians (allowed ${w.tol.toFixed(2)}), `
      + `${w.markers} markers checked on their strokes, start markers on the median's start `
      + `${w.startsOnMedian} of ${w.starts}`);
  }
  for (const e of screen[0].examples) console.log(e);
  const form = magic.toString('latin1') === 'bplist00' ? 'binary' : 'XML';
  console.log(`check: stroke-data list ${(plistBytes / 1e6).toFixed(2)} MB, ${form}`);
  console.log(`check: font ${parsed.font_glyphs} glyphs; reading font ${path.basename(READING_FONT)}, overlap of `
    + `${lookalikes.map(([p, o]) => `${p[0]}/${p[1]} ${o}`).join(', ')} (at most ${MOST_OVERLAP})`);
  if (faults.length) { console.log(`check: ${faults.length} faults`); process.exit(1); }
  console.log('check: no faults');
}

main();
