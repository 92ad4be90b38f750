# Rewrites an XML property list in place as a binary one (same content, dictionary order kept).
import plistlib
import sys

path = sys.argv[1]
with open(path, 'rb') as f:
    root = plistlib.load(f)
with open(path + '.tmp', 'wb') as f:
    plistlib.dump(root, f, fmt=plistlib.FMT_BINARY, sort_keys=False)
import os
os.replace(path + '.tmp', path)
