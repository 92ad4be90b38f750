# Parses the stroke-data list with Python's own plistlib (an independent reader) and prints it as JSON,
# keys in document order. Also reports which characters of a text the shipped font lacks, and which of
# the readings the reading font lacks.
#   python3 plistread.py PLIST FONT TEXT_FILE READING_FONT READING_TEXT_FILE
import json
import plistlib
import sys

from fontTools.ttLib import TTFont

plist_path, font_path, chars_path, reading_font_path, readings_path = sys.argv[1:6]
with open(plist_path, 'rb') as f:
    root = plistlib.load(f)
font = TTFont(font_path)
cmap = font.getBestCmap()
with open(chars_path, encoding='utf-8') as f:
    wanted = f.read()
missing = sorted({c for c in wanted if c.strip() and ord(c) not in cmap})
reading_cmap = TTFont(reading_font_path).getBestCmap()
with open(readings_path, encoding='utf-8') as f:
    readings = f.read()
reading_missing = sorted({c for c in readings if c.strip() and ord(c) not in reading_cmap})
json.dump({'root': root, 'keys': list(root.keys()), 'font_missing': missing,
           'reading_font_missing': reading_missing,
           'font_glyphs': len(cmap)}, sys.stdout, ensure_ascii=False)
