// Pinyin helpers: tone-marked syllables to tone numbers, and ASCII key syllables.
'use strict';

const MARKS = {
  ā: ['a', 1], á: ['a', 2], ǎ: ['a', 3], à: ['a', 4],
  ē: ['e', 1], é: ['e', 2], ě: ['e', 3], è: ['e', 4],
  ī: ['i', 1], í: ['i', 2], ǐ: ['i', 3], ì: ['i', 4],
  ō: ['o', 1], ó: ['o', 2], ǒ: ['o', 3], ò: ['o', 4],
  ū: ['u', 1], ú: ['u', 2], ǔ: ['u', 3], ù: ['u', 4],
  ǖ: ['ü', 1], ǘ: ['ü', 2], ǚ: ['ü', 3], ǜ: ['ü', 4],
  ń: ['n', 2], ň: ['n', 3], ǹ: ['n', 4], ḿ: ['m', 2],
};

// "lǜ" -> {base:"lü", tone:4}; a syllable without a mark has the neutral tone 5.
function splitTone(syllable) {
  let tone = 5;
  let base = '';
  for (const ch of syllable.normalize('NFC')) {
    if (MARKS[ch]) { base += MARKS[ch][0]; tone = MARKS[ch][1]; } else base += ch;
  }
  return { base, tone };
}

// Tone-number form read by espeak-ng's cmn-latn-pinyin voice: "lü4", "de5".
function numbered(syllable) {
  const { base, tone } = splitTone(syllable);
  return base + tone;
}

// ASCII form for file keys: ü is written v, as pinyin keyboards do ("lv4").
function asciiKey(syllable) {
  return numbered(syllable).replace(/ü/g, 'v');
}

module.exports = { splitTone, numbered, asciiKey };
