// Writes the stroke-data property list (XML), one record a line so that diffs stay readable.
'use strict';

const esc = (s) => String(s).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
const str = (v) => `<string>${esc(v)}</string>`;
const pointText = ([x, y]) => `{${x},${y}}`;

// The lesson reads every scalar as text, so integers are written as strings too.
function segment(d) {
  return `<dict><key>direction</key>${str(d.direction)}<key>start_point</key>${str(pointText(d.start_point))}`
    + `<key>total_points</key>${str(d.total_points)}</dict>`;
}

function guide(g) {
  return `<dict><key>angle</key>${str(g.angle)}<key>position</key>${str(pointText(g.position))}`
    + `<key>type</key>${str(g.type)}</dict>`;
}

// entries: [{key, image, strokeWidth, strokes: [{demo, guides}]}] in course order.
function writePlist(entries) {
  const out = [
    '<?xml version="1.0" encoding="UTF-8"?>',
    '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
    '<plist version="1.0">',
    '<dict>',
  ];
  for (const e of entries) {
    out.push(`<key>${esc(e.key)}</key>`, '<dict>', '<key>iPad</key>', '<dict>');
    out.push(`<key>bg_image_name</key>${str(e.image)}`);
    out.push(`<key>stroke_width</key>${str(e.strokeWidth)}`);
    out.push('<key>demo_writing_points</key>', '<array>');
    for (const s of e.strokes) out.push('<array>', ...s.demo.map(segment), '</array>');
    out.push('</array>', '<key>guiding_point_images</key>', '<array>');
    for (const s of e.strokes) out.push('<array>', ...s.guides.map(guide), '</array>');
    out.push('</array>', '</dict>', '</dict>');
  }
  out.push('</dict>', '</plist>', '');
  return out.join('\n');
}

module.exports = { writePlist, pointText };
