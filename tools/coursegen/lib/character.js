// One character of hanzi-writer-data as the lesson's stroke data, with its markers moved where
// needed so that no other stroke of it passes as a stroke (lib/strokes.js).
'use strict';
const { strokeData } = require('./course');
const { parseOutline } = require('./geometry');
const { buildStroke, separateStrokes } = require('./strokes');

// {strokes: [{outline, demo, guides, length}], apart: [[i, j], ...] pairs still passing (stroke j
// traced where stroke i is asked for)}.
function buildCharacter(ch) {
  const data = strokeData(ch);
  const strokes = data.strokes.map((d, i) => {
    const outline = parseOutline(d);
    return { outline, ...buildStroke(outline, data.medians[i]) };
  });
  const left = separateStrokes(strokes, strokes.map((s) => s.outline), data.medians);
  return { strokes, left };
}

module.exports = { buildCharacter };
