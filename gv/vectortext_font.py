#!/usr/bin/python3
"""Writes vectortext_font.cpp, the built-in stroke font "Simplex II", from the Hershey Roman
Simplex data of Debian's hershey-fonts-data (futural.jhf, public domain).

Codes 33..126: the Hershey glyphs, x from the ink's left edge, y up from the baseline
(Hershey y 9), strokes as 'm'/'l' points, advance = Hershey width + 1. Codes 32, 49 and 65
are this library's own (space 12; the digit one and the letter A as documented).
Codes 128..254 at code page 850 positions: the accented Latin letters, composed of a Hershey
base letter and an accent drawn here; the other positions have no strokes and the advance
of the glyph their text byte draws.
Also the map from text bytes (Windows-1252) to glyph positions.
"""
import sys

SRC = "/usr/share/hershey-fonts/futural.jhf"


def jhf_glyphs(path):
    lines, cur = [], ""
    for raw in open(path, encoding="ascii"):
        raw = raw.rstrip("\n")
        if cur and len(cur) < 8 + 2 * int(cur[5:8]):
            cur += raw
        else:
            if cur:
                lines.append(cur)
            cur = raw
    lines.append(cur)
    out = []
    for ln in lines:
        n = int(ln[5:8])
        body = ln[8:8 + 2 * n]
        left, right = ord(body[0]) - 82, ord(body[1]) - 82
        strokes, cur = [], []
        for k in range(2, len(body), 2):
            if body[k:k + 2] == " R":
                strokes.append(cur)
                cur = []
            else:
                cur.append((ord(body[k]) - 82, ord(body[k + 1]) - 82))
        strokes.append(cur)
        out.append((left, right, [s for s in strokes if s]))
    return out


def glyph_from(left, right, strokes):
    xs = [x for s in strokes for x, _ in s]
    x0 = min(xs) if xs else 0
    pts = []
    for s in strokes:
        for i, (x, y) in enumerate(s):
            pts.append(("m" if i == 0 else "l", x - x0, 9 - y))
    return right - left + 1, pts


def main(out_path):
    hershey = jhf_glyphs(SRC)
    glyphs = {}
    for i, (l, r, s) in enumerate(hershey):
        code = 32 + i
        if 33 <= code <= 126:
            glyphs[code] = glyph_from(l, r, s)
    glyphs[32] = (12, [])
    glyphs[65] = (19, [("m", 16, 0), ("l", 8, 21), ("l", 0, 0), ("m", 3, 7), ("l", 13, 7)])
    glyphs[49] = (14, [("m", 0, 17), ("l", 2, 18), ("l", 5, 21), ("l", 5, 0)])
    dotless_i = (8, [("m", 0, 14), ("l", 0, 0)])

    def accent(kind, cx, top):
        y = top + 2
        return {
            "acute": [("m", cx - 1, y), ("l", cx + 2, y + 3)],
            "grave": [("m", cx + 1, y), ("l", cx - 2, y + 3)],
            "circ": [("m", cx - 3, y), ("l", cx, y + 3), ("l", cx + 3, y)],
            "uml": [("m", cx - 3, y + 1), ("l", cx - 3, y + 2), ("m", cx + 3, y + 1), ("l", cx + 3, y + 2)],
            "tilde": [("m", cx - 4, y), ("l", cx - 2, y + 2), ("l", cx + 2, y), ("l", cx + 4, y + 2)],
            "ring": [("m", cx - 1, y), ("l", cx + 1, y), ("l", cx + 1, y + 2), ("l", cx - 1, y + 2), ("l", cx - 1, y)],
            "ced": [("m", cx, 0), ("l", cx, -3), ("l", cx - 2, -5)],
        }[kind]

    cp850 = {128: "C ced", 129: "u uml", 130: "e acute", 131: "a circ", 132: "a uml", 133: "a grave",
             134: "a ring", 135: "c ced", 136: "e circ", 137: "e uml", 138: "e grave", 139: "i uml",
             140: "i circ", 141: "i grave", 142: "A uml", 143: "A ring", 144: "E acute", 147: "o circ",
             148: "o uml", 149: "o grave", 150: "u circ", 151: "u grave", 152: "y uml", 153: "O uml",
             154: "U uml", 160: "a acute", 161: "i acute", 162: "o acute", 163: "u acute", 164: "n tilde",
             165: "N tilde", 181: "A acute", 182: "A circ", 183: "A grave", 198: "a tilde", 199: "A tilde",
             210: "E circ", 211: "E uml", 212: "E grave", 214: "I acute", 215: "I circ", 216: "I uml",
             222: "I grave", 224: "O acute", 226: "O circ", 227: "O grave", 228: "o tilde", 229: "O tilde",
             233: "U acute", 234: "U circ", 235: "U grave", 236: "y acute", 237: "Y acute"}
    for code, font_spec in cp850.items():
        base, kind = font_spec.split()
        adv, pts = dotless_i if base == "i" else glyphs[ord(base)]
        xs = [x for _, x, _ in pts]
        cx = (min(xs) + max(xs)) // 2
        top = 21 if base.isupper() else 14
        glyphs[code] = (adv, pts + accent(kind, cx, top))

    # Text bytes (Windows-1252) to glyph positions (code page 850).
    fixed = {128: 63, 129: 63, 130: 39, 132: 34, 133: 46, 134: 197, 135: 206, 136: 94, 137: 37,
             138: 83, 139: 60, 140: 79, 141: 63, 142: 90, 143: 63, 144: 63, 145: 39, 146: 39,
             147: 34, 148: 34, 149: 7, 150: 45, 151: 45, 152: 126, 153: 84, 154: 115, 155: 62,
             156: 111, 157: 63, 158: 122, 159: 89}
    cmap = []
    for b in range(256):
        if b < 128:
            cmap.append(b)
        elif b in fixed:
            cmap.append(fixed[b])
        else:
            try:
                cmap.append(bytes([b]).decode("cp1252").encode("cp850")[0])
            except UnicodeError:
                cmap.append(63)
    # Advances are looked up by the text byte itself: a position without a glyph of its own
    # advances like the glyph its byte draws.
    for b in range(128, 255):
        if b not in glyphs and cmap[b] in glyphs:
            glyphs[b] = (glyphs[cmap[b]][0], [])

    w = open(out_path, "w")
    w.write("// Generated by vectortext_font.py from the Hershey Roman Simplex data (public domain):\n")
    w.write("// the built-in stroke font's glyphs, points as operation, x, y in font units.\n")
    w.write('#include "gv/vectortext.h"\n\nnamespace {\n\n')
    for code in sorted(glyphs):
        adv, pts = glyphs[code]
        if pts:
            body = ", ".join("'%s', %d, %d" % p for p in pts)
            w.write("const signed char g%d[] = {%s};\n" % (code, body))
    w.write("\n}  // namespace\n\nconst GvStrokeGlyph gv_vfont_builtin[256] = {\n")
    for code in range(256):
        if code in glyphs:
            adv, pts = glyphs[code]
            ref = "g%d" % code if pts else "nullptr"
            w.write("    {%d, 0, %d, %s},\n" % (adv, len(pts), ref))
        else:
            w.write("    {0, 0, 0, nullptr},\n")
    w.write("};\n\n")
    w.write("const unsigned char gv_vfont_charmap[256] = {\n")
    for i in range(0, 256, 16):
        w.write("    " + ", ".join("%d" % v for v in cmap[i:i + 16]) + ",\n")
    w.write("};\n")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "vectortext_font.cpp")
