// The order of the course, as a first-year reader meets the characters: the numbers one to ten first
// and in their order; then what a child can see and name (nature, the body, family, animals, things
// at home and at school, places, sizes and colours) with the everyday words (doing, saying, feeling,
// the pronouns) among them; grammar words and abstract words after all of those, never in the first
// 150. Each part is written in stroke order, page by page, so page medians grow through the first
// part and again through the second. The rules are checked on the built course: see `orderFaults`.
'use strict';

const PAGE = 25;
const NUMBERS = [...'一二三四五六七八九十'];

// Groups, with the strokes of delay each one's characters get (bigger = later in the course).
const GROUPS = [
  { name: 'seen', delay: 0, chars:
    // nature and the seasons
    '日月山水火土田木云雨风天石花草林果叶竹禾米瓜星光电雪雷河海空阳冬春夏秋树气地'
    // the body
    + '口目耳手足心头牙身眼脚鼻舌毛皮羽力'
    // people and family
    + '人子女儿男爸妈父母家老师朋友宝王哥姐弟妹爷奶'
    // animals
    + '马牛羊鸟鱼虫鸡狗猫虎兔龙蛇猴熊鸭鼠象猪'
    // things, places, school
    + '门车书巾尺片衣刀灯纸笔桌床窗球船钱钟帽鞋包房园校城桥路饭菜茶面字画歌工信金肉蛋'
    // where, how big, which colour, when
    + '大小上下中左右东西北里方白黑红黄绿蓝色长高早晚夜冷热美圆角点线半' },
  { name: 'everyday', delay: 0, chars:
    '我你他她它入出来去走飞看吃喝笑哭爱说听唱跑跳睡坐站拍打拉停游写读问买送玩开关进起照立见用回学'
    + '好多少快病医乐音话声叫想知做两生年今正本文机时数行百千' },
  // Grammar words: particles, measure words, prepositions, conjunctions, adverbs, demonstratives.
  { name: 'function', delay: 8, chars: '了不也个么为以可那会过这还没的到和要都着得就什从对把些很能样当所等才但如呢使然又几是在有只第太' },
  // Words about ideas rather than things, and bound forms a child meets only inside words (们 己 自 广 公).
  { name: 'abstract', delay: 8, chars: '主民经现命实部事定前给意作成动后种发道分全国同们己自广公' },
];
// None of these before this place in the course.
const LATE_FROM = 150;
const LATE = new Set(['function', 'abstract']);

const GROUP_OF = new Map();
for (const g of GROUPS) for (const c of g.chars) GROUP_OF.set(c, g);

function median(values) {
  const v = [...values].sort((a, b) => a - b);
  const n = v.length;
  return n % 2 ? v[(n - 1) >> 1] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The characters of `chars` in course order. `strokes(c)` is a stroke count, `frequency(c)` a use
// count (more used first among equals), `groupOf(c)` a group name (the table above when omitted).
// The numbers come first, then the seen and everyday words, then from a page boundary (never before
// LATE_FROM) the grammar and abstract words with the hardest of the others, each part by its place
// (strokes, and the group's delay for the first part).
function orderCourse(chars, strokes, frequency, groupOf = (c) => (GROUP_OF.get(c) || {}).name) {
  const delay = new Map(GROUPS.map((g) => [g.name, g.delay]));
  const delayOf = (c) => delay.get(groupOf(c)) ?? 8;
  const byPlace = (place) => (a, b) => place(a) - place(b) || delayOf(a) - delayOf(b)
    || frequency(b) - frequency(a) || (a < b ? -1 : a > b ? 1 : 0);
  const numbers = NUMBERS.filter((c) => chars.includes(c));
  const seen = chars.filter((c) => !NUMBERS.includes(c) && !LATE.has(groupOf(c)))
    .sort(byPlace((c) => strokes(c) + delayOf(c)));
  // Every character a child can see and name comes before the first grammar word; the second part
  // starts on a page of its own where the count allows (the course is sized so that it does).
  const boundary = Math.max(LATE_FROM, numbers.length + seen.length);
  const taken = new Set([...numbers, ...seen]);
  const rest = chars.filter((c) => !taken.has(c));
  const order = [...numbers, ...seen, ...rest.sort(byPlace(strokes))];
  // The numbers lead the first page in their order; every page is written in stroke order, each
  // part on its own.
  const out = [];
  for (let i = 0; i < order.length; i += PAGE) {
    const page = order.slice(i, i + PAGE);
    const lead = i === 0 ? numbers.length : 0;
    const cut = Math.max(lead, Math.min(page.length, boundary - i));
    const place = new Map(page.map((c, k) => [c, k]));
    const sorted = (part) => part.sort((a, b) => strokes(a) - strokes(b) || place.get(a) - place.get(b));
    out.push(...page.slice(0, lead), ...sorted(page.slice(lead, cut)), ...sorted(page.slice(cut)));
  }
  return out;
}

// What is wrong with a course order, as messages (empty when it keeps every rule).
// `restarts`: further places where page medians may start over (the larger course's bands).
function orderFaults(chars, strokes, groupOf = (c) => (GROUP_OF.get(c) || {}).name, restarts = []) {
  const faults = [];
  chars.forEach((c) => {
    if (!groupOf(c) && !NUMBERS.includes(c)) faults.push(`${c} belongs to no group of lib/order.js`);
  });
  const numbers = NUMBERS.filter((c) => chars.includes(c));
  if (chars.slice(0, numbers.length).join('') !== numbers.join('')) {
    faults.push(`the numbers ${numbers.join('')} do not open the course in their order`);
  }
  chars.slice(0, LATE_FROM).forEach((c, i) => {
    if (LATE.has(groupOf(c))) faults.push(`${c} (${groupOf(c)} word) at ${i + 1}, before ${LATE_FROM + 1}`);
  });
  const firstLate = chars.findIndex((c) => LATE.has(groupOf(c)));
  const lateStart = firstLate < 0 ? -1 : firstLate - (firstLate % PAGE);
  // Nothing a child can see and name after the first grammar word, and the grammar words start a page.
  if (firstLate >= 0) {
    chars.slice(firstLate).forEach((c, k) => {
      if (!LATE.has(groupOf(c)) && groupOf(c) !== 'further' && !NUMBERS.includes(c)) {
        faults.push(`${c} (${groupOf(c)} word) at ${firstLate + k + 1}, after the first grammar word ${chars[firstLate]} at ${firstLate + 1}`);
      }
    });
    if (firstLate % PAGE) faults.push(`the grammar words start at ${firstLate + 1}, inside page ${lateStart / PAGE + 1}`);
  }
  let lastMedian = 0;
  for (let i = 0; i < chars.length; i += PAGE) {
    const page = chars.slice(i, i + PAGE);
    const counts = page.map(strokes);
    const m = median(counts);
    const where = `page ${i / PAGE + 1}`;
    page.forEach((c, k) => {
      if (counts[k] > 2 * m + 2) faults.push(`${where}: ${c} has ${counts[k]} strokes, the page's median ${m}`);
    });
    // Pages grow harder, from the first and again from the page where the grammar words begin.
    if (i === lateStart || restarts.includes(i)) lastMedian = 0;
    if (m < lastMedian) faults.push(`${where}: median ${m} strokes after ${lastMedian} on the page before`);
    lastMedian = m;
    // Within a page (after the numbers), fewer strokes first.
    const from = i === 0 ? numbers.length : 0;
    for (let k = from + 1; k < page.length; k++) {
      if (counts[k] < counts[k - 1]) faults.push(`${where}: ${page[k]} (${counts[k]}) after ${page[k - 1]} (${counts[k - 1]})`);
    }
  }
  return faults;
}

// Beyond the shipped course (the larger course of tools/coursegen/run --large): the further characters
// in bands of EXTRA_BAND by how often they are used, each band in stroke order, page by page, so a
// child meets the common ones first and the pages of each band grow harder.
const EXTRA_BAND = 500;
function orderExtra(chars, strokes, frequency) {
  const byUse = [...chars].sort((a, b) => frequency(b) - frequency(a) || (a < b ? -1 : a > b ? 1 : 0));
  const out = [];
  for (let i = 0; i < byUse.length; i += EXTRA_BAND) {
    const band = byUse.slice(i, i + EXTRA_BAND);
    const place = new Map(band.map((c, k) => [c, k]));
    out.push(...band.sort((a, b) => strokes(a) - strokes(b) || place.get(a) - place.get(b)));
  }
  return out;
}
// Where the larger course's bands start (page medians start over there).
const extraBandStarts = (shipped, total) => {
  const starts = [];
  for (let i = shipped; i < total; i += EXTRA_BAND) starts.push(i);
  return starts;
};

const groupName = (c) => (GROUP_OF.get(c) || {}).name;

module.exports = {
  groupName, orderCourse, orderFaults, orderExtra, extraBandStarts, GROUPS, NUMBERS, PAGE, LATE_FROM, EXTRA_BAND, median,
};
