// Fonts the course pictures are drawn with (Debian packages: fonts-arphic-ukai, fonts-dejavu-core,
// fonts-noto-color-emoji). Readings are drawn in DejaVu Sans: AR PL UKai draws the digit 1 and the
// letter l alike (their inked pixels overlap 76 %), and jyutping's tone 1 then reads as an l ("jat1"
// as "jatl").
'use strict';

const READING_FONT = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf';
// Tone digits and the letters they could be taken for, and the most overlap of their inked pixels
// (0 apart, 1 the same shape) that the reading font may have for each pair; smaller = stricter.
const LOOKALIKES = ['1l', '1i', '2z', '3e', '5s', '6b'];
const MOST_OVERLAP = 0.6;

module.exports = { READING_FONT, LOOKALIKES, MOST_OVERLAP };
