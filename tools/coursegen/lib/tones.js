// The tones the course's voices are shaped to, and how a measured pitch track is judged against them.
// Contours are the standard five-level (Chao) letters: level 1 lowest, 5 highest, mapped to semitones
// above 100 Hz as LEVEL_1 + LEVEL_STEP x (level - 1), about the range of espeak-ng's voice lifted half
// an octave (it speaks between 80 and 90 Hz). Each contour gives the levels at 0, 25, 50, 75 and
// 100 % of the voiced part.
'use strict';

const LEVEL_1 = -2;
const LEVEL_STEP = 2.75; // semitones between neighbouring levels: bigger = tones further apart
const MIN_SPEECH = 0.25; // seconds of voiced speech every file must hold
const SHAPED_SPEECH = 0.36; // the voiced part is stretched to at least this (seconds)

const MANDARIN = {
  1: [5, 5, 5, 5, 5],           // 55 level high
  2: [3, 3.2, 3.8, 4.5, 5],     // 35 rising
  3: [2.2, 1.9, 1, 2.4, 4.2],   // 214 dipping, as said alone (the dip late: an aspirate starts late)
  4: [5, 4.6, 3.6, 2.4, 1],     // 51 falling
  5: [3, 2.8, 2.5, 2.2, 2],     // neutral: a short mid fall
};
const CANTONESE = {
  1: [5, 5, 5, 5, 5],           // 55 high level
  2: [2, 2, 3, 4, 5],           // 25 high rising
  3: [3, 3, 3, 3, 3],           // 33 mid level
  4: [2, 1.8, 1.5, 1.2, 1],     // 21 low falling
  5: [2, 2, 2.3, 2.7, 3],       // 23 low rising
  6: [2, 2, 2, 2, 2],           // 22 low level
};

const semitones = (level) => LEVEL_1 + LEVEL_STEP * (level - 1);
const contour = (language, tone) => (language === 'cmn' ? MANDARIN : CANTONESE)[tone].map(semitones);

// Tone of a numbered syllable ("ri4", "jat1"; pinyin without a number is neutral).
function toneOf(language, syllable) {
  const m = /([1-6])$/.exec(syllable);
  return m ? Number(m[1]) : language === 'cmn' ? 5 : 1;
}

// A measured track: {speech: seconds voiced, st: 11 pitch values (semitones above 100 Hz) at 0, 10,
// ... 100 % of the voiced part}. Its shape in a few figures, from the middle 80 % (the edges of a
// syllable are consonant transitions and creak).
function shapeOf(track) {
  const v = track.st.slice(1, 10).filter((x) => Number.isFinite(x));
  if (v.length < 5) return null;
  const start = v[0]; const end = v[v.length - 1];
  const inner = v.slice(1, -1);
  return {
    start, end, mean: v.reduce((a, b) => a + b, 0) / v.length,
    low: Math.min(...inner), high: Math.max(...inner), change: end - start,
  };
}

// What is wrong with one file's track for its tone (empty when it fits).
function toneFaults(language, tone, track) {
  const faults = [];
  if (!(track.speech >= MIN_SPEECH)) faults.push(`${track.speech.toFixed(2)} s of speech (at least ${MIN_SPEECH})`);
  const s = shapeOf(track);
  if (!s) return [...faults, 'no pitch to follow'];
  const want = contour(language, tone);
  const near = (got, level, what) => {
    if (Math.abs(got - level) > 1.5) faults.push(`${what} ${got.toFixed(1)} st, wanted ${level.toFixed(1)}`);
  };
  if (language === 'cmn') {
    if (tone === 1 && (Math.abs(s.change) > 1.5 || s.high - s.low > 2)) faults.push(`tone 1 not level (${s.change.toFixed(1)} st)`);
    if (tone === 2 && s.change < 4) faults.push(`tone 2 rises ${s.change.toFixed(1)} st (at least 4)`);
    if (tone === 3 && !(s.low < s.start - 0.5 && s.low < s.end - 2)) faults.push(`tone 3 does not dip (${s.start.toFixed(1)} ${s.low.toFixed(1)} ${s.end.toFixed(1)})`);
    if (tone === 4 && -s.change < 6) faults.push(`tone 4 falls ${(-s.change).toFixed(1)} st (at least 6)`);
    if (tone === 1) near(s.mean, want[2], 'level');
  } else {
    near(s.start, want[0] + (want[1] - want[0]) * 0.4, 'start');
    near(s.end, want[3] + (want[4] - want[3]) * 0.6, 'end');
    const rise = want[4] - want[0];
    if (rise > 4 && s.change < 4) faults.push(`tone ${tone} rises ${s.change.toFixed(1)} st`);
    if (Math.abs(rise) < 0.1 && Math.abs(s.change) > 1.5) faults.push(`tone ${tone} not level (${s.change.toFixed(1)} st)`);
  }
  return faults;
}

// Pairs of Cantonese tones the standard keeps apart, and the figure compared: mean level, or end.
const CANTONESE_APART = [[1, 3, 'mean'], [3, 6, 'mean'], [1, 6, 'mean'], [4, 6, 'end'], [2, 5, 'end'], [5, 6, 'end'], [3, 5, 'start']];
const APART = 2; // semitones

module.exports = {
  contour, toneOf, shapeOf, toneFaults, semitones, MANDARIN, CANTONESE, CANTONESE_APART, APART,
  MIN_SPEECH, SHAPED_SPEECH, LEVEL_STEP,
};
