// hanzi-writer 3.7.3's own quiz as a judge, headless in node: a stub renderer through the public
// rendererOverride option, the quiz reached through the writer's _quiz field (internal: the version
// is pinned in package.json).
'use strict';
// Loaded at the first judgement, so that run.js --no-peer needs only the character data.
let HanziWriter = null;

const noop = () => {};
const target = { addPointerStartListener: noop, addPointerMoveListener: noop, addPointerEndListener: noop,
  createSubRenderTarget: () => target };
class StubRenderer { mount() {} render() {} destroy() {} }

const cache = new Map();
function loadChar(ch) {
  if (!cache.has(ch)) cache.set(ch, require(`hanzi-writer-data/${ch}.json`));
  return cache.get(ch);
}

// points: [[x, y]] in the 1024 box, y up. Resolves to true when the quiz takes it as stroke k.
async function judge(ch, k, points) {
  if (!HanziWriter) HanziWriter = require('hanzi-writer');
  let verdict = false;
  const writer = new HanziWriter(null, { width: 1024, height: 1024, padding: 0,
    rendererOverride: { HanziWriterRenderer: StubRenderer, createRenderTarget: () => target },
    charDataLoader: (c, onLoad) => onLoad(loadChar(c)) });
  await writer.setCharacter(ch);
  await writer.quiz({ quizStartStrokeNum: k, onCorrectStroke: () => (verdict = true),
    onMistake: () => (verdict = false) });
  const e = ([x, y]) => ({ x, y: 900 - y });  // scale 1, offset 124: screen y = 900 - y
  writer._quiz.startUserStroke(e(points[0]));
  points.slice(1).forEach((p) => writer._quiz.continueUserStroke(e(p)));
  writer._quiz.endUserStroke();
  return verdict;
}

module.exports = { judge, loadChar };
