# Parses the stroke-data list with Python's own plistlib (an independent reader) and prints it as JSON,
# keys in document order. Also reports which characters the shipped font maps.
import json
import plistlib
import sys

from fontTools.ttLib import TTFont

plist_path, font_path, chars_path = sys.argv[1:4]
with open(plist_path, 'rb') as f:
    root = plistlib.load(f)
font = TTFont(font_path)
cmap = font.getBestCmap()
with open(chars_path, encoding='utf-8') as f:
    wanted = f.read()
missing = sorted({c for c in wanted if c.strip() and ord(c) not in cmap})
json.dump({'root': root, 'keys': list(root.keys()), 'font_missing': missing,
           'font_glyphs': len(cmap)}, sys.stdout, ensure_ascii=False)
