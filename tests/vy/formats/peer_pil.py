# Decodes image <index> of a file with the Python imaging library into a netpbm file: a
# 16-bit grey image as a P5 of maxval 65535, anything else as an RGB_ALPHA P7.
import sys

from PIL import Image

source, target, index = sys.argv[1], sys.argv[2], int(sys.argv[3])
image = Image.open(source)
image.seek(index)
if image.mode in ("I;16", "I;16B", "I"):
    data = image.tobytes("raw", "I;16B")
    header = "P5\n%d %d\n65535\n" % image.size
else:
    data = image.convert("RGBA").tobytes()
    header = "P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n" % image.size
with open(target, "wb") as out:
    out.write(header.encode() + data)
