#!/usr/bin/python3
"""The page's icons, drawn at build time: the character 练 in the app's font on a warm square, at
the sizes the web app manifest and the browser's tab ask for.
  icons.py FONT OUTDIR    writes icon-192.png, icon-512.png and favicon.ico
"""
import os
import sys

from PIL import Image, ImageDraw, ImageFont


def icon(font_path, size):
    # Drawn at 512 and scaled, so that every size has the same shape. The square is full bleed (a
    # home screen cuts its own corners); the character keeps inside the middle 80 %.
    big = 512
    image = Image.new("RGBA", (big, big), (238, 136, 85, 255))
    draw = ImageDraw.Draw(image)
    draw.rounded_rectangle((40, 40, big - 40, big - 40), radius=60, fill=(255, 248, 232, 255))
    font = ImageFont.truetype(font_path, 330)
    left, top, right, bottom = draw.textbbox((0, 0), "练", font=font)
    draw.text(((big - (right - left)) / 2 - left, (big - (bottom - top)) / 2 - top), "练", font=font,
              fill=(51, 51, 51, 255))
    return image.resize((size, size), Image.LANCZOS)


def main():
    font_path, out = sys.argv[1], sys.argv[2]
    for size in (192, 512):
        icon(font_path, size).save(os.path.join(out, "icon-%d.png" % size), optimize=True)
    icon(font_path, 64).save(os.path.join(out, "favicon.ico"), sizes=[(16, 16), (32, 32), (48, 48)])
    return 0


if __name__ == "__main__":
    sys.exit(main())
