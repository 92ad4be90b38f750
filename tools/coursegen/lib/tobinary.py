# Writes an XML property list as a binary one (same content, dictionary order kept).
#   tobinary.py LIST            rewrites LIST in place
#   tobinary.py XML BINARY      reads XML, writes BINARY
import os
import plistlib
import sys

src = sys.argv[1]
dst = sys.argv[2] if len(sys.argv) > 2 else src
with open(src, 'rb') as f:
    root = plistlib.load(f)
with open(dst + '.tmp', 'wb') as f:
    plistlib.dump(root, f, fmt=plistlib.FMT_BINARY, sort_keys=False)
os.replace(dst + '.tmp', dst)
