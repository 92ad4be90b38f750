#!/usr/bin/env node
// Drafts the course table from the dictionaries: prints a TSV to review by hand into course.tsv,
// and on stderr every character whose readings differ between the packages and Unihan.
// course.tsv, not this draft, is what the build reads: re-run this only to extend the course.
//   node maketable.js [COUNT] > /tmp/course.draft.tsv
'use strict';
const fs = require('fs');
const path = require('path');
const { pinyin } = require('pinyin-pro');
const ToJyutping = require('to-jyutping');
const { loadUnihan, pinluReadings } = require('./lib/unihan');
const { asciiKey } = require('./lib/pinyin');

const COUNT = Number(process.argv[2] || 325);
const DATA_DIR = path.dirname(require.resolve('hanzi-writer-data/人.json'));

// What a first-grade reader teaches first: numbers, people, body, nature, then everyday words.
const FIRST_GRADE = [...(
  '一二三十人大口日月山' + '上下小中木水火土田目' + '耳手足子女天八六七九' + '五四儿入个了不云门也' +
  '开白马牛羊鸟鱼米竹力' + '心头车出来去少我你他' + '是在有早书王禾立正左' + '右半长两本生石毛皮西' +
  '东年今见自己用里回走' + '方飞风雨花草林果叶学' + '家爸妈好们朋友工文巾' + '牙尺又广几片瓜衣多北'
)];

// Words of a second-grade reader that a child meets early although a newspaper count ranks them low.
const SECOND_GRADE = [...(
  '星光电话看吃喝笑哭爱红黄绿蓝黑色画字笔球船海河雪冬春夏秋猫狗虫鸡鸭兔虎熊龙蛇猴象路桥树菜饭面茶' +
  '钱钟灯信听说唱歌跑跳睡病医城金刀眼脚身男美高快冷热夜晚乐音帽鞋包纸写读问知想送玩老师同父母宝房' +
  '窗床桌买园公校第数角点线圆关进起坐站拍打拉停游气影照雷阳太空鼠羽舌鼻发'
)];

// Frequent in the adult corpus behind the count, but political, literary or odd for a child.
const EXCLUDED = new Set([...'死杀尸罢呐吶甚著党革阶敌军战政斗争制资论导领产社义级志者性系并其于而之']);

// Emoji for characters that name something a child can see (single code points only: no ZWJ or keycaps).
const EMOJI = {
  一: '☝️', 二: '✌️', 三: '🍎🍎🍎', 四: '🍎🍎🍎🍎', 五: '🖐️', 六: '🍎🍎🍎🍎🍎🍎', 七: '🍎🍎🍎🍎🍎🍎🍎',
  八: '🍎🍎🍎🍎🍎🍎🍎🍎', 九: '🍎🍎🍎🍎🍎🍎🍎🍎🍎', 十: '🔟', 人: '🧍', 大: '🐘', 小: '🐭', 口: '👄', 日: '☀️',
  月: '🌙', 山: '⛰️', 上: '⬆️', 下: '⬇️', 中: '🎯', 木: '🌳', 水: '💧', 火: '🔥', 土: '🟫', 田: '🌾',
  目: '👁️', 耳: '👂', 手: '✋', 足: '🦶', 子: '👶', 女: '👧', 天: '🌤️', 云: '☁️', 门: '🚪', 开: '🔓',
  白: '🤍', 马: '🐎', 牛: '🐄', 羊: '🐑', 鸟: '🐦', 鱼: '🐟', 米: '🍚', 竹: '🎋', 力: '💪', 心: '❤️',
  头: '🧑', 车: '🚗', 出: '🚶', 来: '👋', 书: '📖', 王: '👑', 禾: '🌾', 立: '🧍', 左: '⬅️', 右: '➡️',
  长: '📏', 生: '🌱', 石: '🪨', 毛: '🪶', 西: '🌇', 东: '🌅', 年: '📅', 见: '👀', 用: '🔧', 走: '🚶',
  飞: '✈️', 风: '🌬️', 雨: '🌧️', 花: '🌸', 草: '🌿', 林: '🌲', 果: '🍎', 叶: '🍃', 学: '🏫', 家: '🏠',
  爸: '👨', 妈: '👩', 朋: '🤝', 友: '🤝', 工: '🔨', 巾: '🧣', 牙: '🦷', 尺: '📏', 片: '🍕', 瓜: '🍉',
  衣: '👕', 北: '🧭', 早: '🌄', 星: '⭐', 光: '💡', 电: '⚡', 话: '💬', 看: '👀', 吃: '🍽️', 喝: '🥤',
  笑: '😄', 哭: '😢', 爱: '❤️', 红: '🟥', 黄: '🟨', 绿: '🟩', 蓝: '🟦', 黑: '⬛', 色: '🎨', 画: '🖼️',
  字: '✍️', 笔: '✏️', 球: '⚽', 船: '⛵', 海: '🌊', 河: '🏞️', 雪: '❄️', 冬: '⛄', 春: '🌷', 夏: '🌞',
  秋: '🍂', 猫: '🐱', 狗: '🐶', 虫: '🐛', 鸡: '🐔', 鸭: '🦆', 兔: '🐰', 虎: '🐯', 熊: '🐻', 龙: '🐉',
  蛇: '🐍', 猴: '🐒', 象: '🐘', 路: '🛣️', 桥: '🌉', 树: '🌳', 草: '🌿', 菜: '🥬', 饭: '🍚', 面: '🍜',
  茶: '🍵', 水: '💧', 钱: '💰', 时: '⏰', 钟: '🕰️', 灯: '💡', 信: '✉️', 听: '👂', 说: '🗣️', 唱: '🎤',
  歌: '🎵', 跑: '🏃', 跳: '🤸', 睡: '😴', 病: '🤒', 医: '🩺', 国: '🗺️', 地: '🌍', 城: '🏙️', 山: '⛰️',
  金: '🪙', 刀: '🔪', 弓: '🏹', 门: '🚪', 手: '✋', 眼: '👀', 脚: '🦶', 身: '🧍', 男: '👦', 王: '👑',
  美: '🌺', 高: '🦒', 快: '⚡', 冷: '🥶', 热: '🥵', 夜: '🌃', 晚: '🌆', 星: '⭐', 乐: '🎶', 音: '🎵',
  车: '🚗', 机: '🤖', 手: '✋', 衣: '👕', 帽: '🧢', 鞋: '👟', 包: '🎒', 书: '📖', 纸: '📄', 写: '✍️',
  读: '📖', 问: '❓', 知: '💡', 想: '💭', 梦: '💭', 送: '🎁', 礼: '🎁', 玩: '🧸', 朋: '🤝', 老: '👴',
  师: '🧑‍🏫', 同: '🤝', 父: '👨', 母: '👩', 儿: '👦', 宝: '💎', 房: '🏠', 窗: '🪟', 床: '🛏️', 桌: '🪑',
  买: '🛒', 卖: '🏪', 市: '🏪', 园: '🏞️', 公: '🏛️', 校: '🏫', 班: '🧑‍🤝‍🧑', 第: '🥇', 数: '🔢', 方: '🟧',
  角: '📐', 点: '⚫', 线: '➖', 圆: '⚪', 半: '🌓', 开: '🔓', 关: '🔒', 进: '🚪', 起: '🌅', 坐: '🪑',
  站: '🧍', 拍: '👏', 打: '🥊', 拉: '🤲', 推: '🫸', 停: '🛑', 行: '🚶', 走: '🚶', 飞: '✈️', 游: '🏊',
  天: '🌤️', 气: '💨', 电: '⚡', 视: '📺', 影: '🎬', 照: '📷', 票: '🎫', 船: '⛵', 火: '🔥', 土: '🟫',
  力: '💪', 田: '🌾', 雷: '⛈️', 阳: '☀️', 太: '☀️', 空: '🌌', 草: '🌿', 鼠: '🐭', 马: '🐎', 鸡: '🐔',
  羽: '🪶', 雨: '🌧️', 牙: '🦷', 口: '👄', 舌: '👅', 鼻: '👃', 耳: '👂', 头: '🧑', 发: '💇', 米: '🍚',
};

function simplifiedElsewhere(entry, c) {
  if (!entry.kSimplifiedVariant) return false;
  return !entry.kSimplifiedVariant.split(' ').some((v) => String.fromCodePoint(parseInt(v.slice(2), 16)) === c);
}

function strip(emoji) { return emoji ? emoji.replace(/\uFE0F/g, '') : ''; }

function main() {
  const unihan = loadUnihan();
  const have = (c) => fs.existsSync(path.join(DATA_DIR, `${c}.json`));
  const strokes = (c) => JSON.parse(fs.readFileSync(path.join(DATA_DIR, `${c}.json`), 'utf8')).strokes.length;
  const frequency = (c) => pinluReadings(unihan.get(c)).reduce((n, r) => n + r.count, 0);

  const chars = [];
  const seen = new Set();
  for (const c of FIRST_GRADE) {
    if (seen.has(c)) continue;
    if (!have(c)) throw new Error(`no stroke data for ${c}`);
    seen.add(c); chars.push(c);
  }
  // The rest by frequency, a page (25) of frequency rank at a time, fewer strokes first within the page.
  const rest = [...unihan.keys()]
    .filter((c) => !seen.has(c) && !EXCLUDED.has(c) && have(c) && frequency(c) > 0 && unihan.get(c).kDefinition)
    .filter((c) => /^[\u4e00-\u9fff]$/.test(c) && pinyin(c) !== c)
    // Simplified characters of the general standard list only (no traditional forms).
    .filter((c) => unihan.get(c).kTGHZ2013 && !simplifiedElsewhere(unihan.get(c), c))
    .sort((a, b) => frequency(b) - frequency(a) || a.codePointAt(0) - b.codePointAt(0));
  const second = SECOND_GRADE.filter((c, i) => !seen.has(c) && SECOND_GRADE.indexOf(c) === i);
  const fill = rest.filter((c) => !second.includes(c)).slice(0, Math.max(0, COUNT - chars.length - second.length));
  const pool = [...second, ...fill]
    .sort((a, b) => frequency(b) - frequency(a) || a.codePointAt(0) - b.codePointAt(0));
  for (let i = 0; i < pool.length; i += 25) {
    const page = pool.slice(i, i + 25)
      .sort((a, b) => strokes(a) - strokes(b) || frequency(b) - frequency(a) || a.codePointAt(0) - b.codePointAt(0));
    chars.push(...page);
  }

  const used = new Map();
  console.log(['char', 'key', 'pinyin', 'jyutping', 'gloss', 'emoji', 'words', 'note'].join('\t'));
  for (const c of chars) {
    const u = unihan.get(c) || {};
    const pp = pinyin(c);
    const jp = ToJyutping.getJyutpingText(c);
    const uhM = (u.kMandarin || '').split(' ')[0];
    const pinlu = pinluReadings(u)[0];
    const uhC = (u.kCantonese || '').split(' ')[0];
    const notes = [];
    if (pp !== uhM || (pinlu && pinlu.reading !== pp)) notes.push(`pinyin pkg=${pp} kMandarin=${uhM} pinlu=${pinlu ? pinlu.reading : '-'}`);
    if (jp !== uhC) notes.push(`jyutping pkg=${jp} kCantonese=${u.kCantonese || '-'}`);
    if (notes.length) process.stderr.write(`${c}\t${notes.join('; ')}\n`);
    const syll = asciiKey(pp);
    const n = (used.get(syll) || 0) + 1;
    used.set(syll, n);
    const stem = n === 1 ? syll : `${syll}_${n}`;
    const gloss = (u.kDefinition || '').split(/[;,]/)[0].trim();
    console.log([c, `${stem}_cn`, pp, jp, gloss, strip(EMOJI[c]), '', notes.join('; ')].join('\t'));
  }
}

main();
