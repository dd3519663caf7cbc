"""Walks every metafile in a directory and checks each element's framing.

Binary files: header words, short and long forms, partitions, pad bytes, the
metafile-defaults element's nested elements, BEGMF first and ENDMF last.
Clear-text files: statements end with a semicolon outside strings, each names a
known element, BEGMF first and ENDMF last. Prints one line per file and a count.
"""
import os
import re
import sys

IDS = {0: range(1, 6), 1: range(0, 16), 2: range(1, 8), 3: range(1, 7),
       4: range(1, 20), 5: range(1, 36), 6: range(1, 3), 7: range(1, 3)}
NAMES = set("""BEGMF ENDMF BEG_PIC BEG_PIC_BODY END_PIC MF_VERSION MF_DESC VDC_TYPE
INTEGER_PREC REAL_PREC INDEX_PREC COLR_PREC COLR_INDEX_PREC MAX_COLR_INDEX COLR_VALUE_EXT
MF_ELEM_LIST BEG_MF_DEFAULTS END_MF_DEFAULTS FONT_LIST SCALE_MODE COLR_MODE LINE_WIDTH_MODE
MARKER_SIZE_MODE EDGE_WIDTH_MODE VDC_EXT BACK_COLR VDC_INTEGER_PREC VDC_REAL_PREC AUX_COLR
TRANSPARENCY CLIP_RECT CLIP LINE MARKER TEXT APND_TEXT POLYGON CELL_ARRAY RECT ELLIP_ARC
ELLIP_ARC_CLOSE LINE_INDEX MARKER_INDEX TEXT_INDEX FILL_INDEX LINE_TYPE MARKER_TYPE
TEXT_FONT_INDEX HATCH_INDEX PAT_INDEX LINE_WIDTH MARKER_SIZE EDGE_WIDTH LINE_COLR
MARKER_COLR TEXT_COLR FILL_COLR EDGE_COLR TEXT_PREC CHAR_EXPAN CHAR_SPACE CHAR_HEIGHT
CHAR_ORI TEXT_PATH TEXT_ALIGN INT_STYLE EDGE_VIS FILL_REF_PT PAT_TABLE PAT_SIZE COLR_TABLE
ASF MESSAGE""".split())


class Bad(Exception):
    pass


def elements(data, at, end):
    """Yields (class, id, parameter bytes) from data[at:end]."""
    while at < end:
        if at + 2 > end:
            raise Bad("truncated header at %d" % at)
        word = data[at] << 8 | data[at + 1]
        cls, eid, n = word >> 12, (word >> 5) & 0x7F, word & 0x1F
        at += 2
        if cls not in IDS or eid not in IDS[cls]:
            raise Bad("unknown element (%d, %d) at %d" % (cls, eid, at - 2))
        if n < 31:
            params = data[at:at + n]
            if len(params) != n:
                raise Bad("short element past the end at %d" % at)
            at += n
        else:
            params = bytearray()
            more = True
            while more:
                if at + 2 > end:
                    raise Bad("missing partition word at %d" % at)
                length = data[at] << 8 | data[at + 1]
                more = bool(length & 0x8000)
                length &= 0x7FFF
                if more and length % 2:
                    raise Bad("odd non-final partition at %d" % at)
                params += data[at + 2:at + 2 + length]
                at += 2 + length
                if at > end:
                    raise Bad("partition past the end")
            n = len(params)
        if n % 2:
            if at >= end or data[at] != 0:
                raise Bad("missing zero pad after (%d, %d)" % (cls, eid))
            at += 1
        yield cls, eid, bytes(params)


def check_binary(data):
    found = list(elements(data, 0, len(data)))
    if not found or found[0][:2] != (0, 1) or found[-1][:2] != (0, 2):
        raise Bad("not BEGMF ... ENDMF")
    count = 0
    for cls, eid, params in found:
        count += 1
        if (cls, eid) == (1, 12):  # metafile defaults: a list of elements
            count += sum(1 for _ in elements(params, 0, len(params)))
    return count


def check_text(text):
    statements = []
    current, in_string = [], False
    for ch in text:
        if ch == '"':
            in_string = not in_string
        if ch == ';' and not in_string:
            statements.append("".join(current))
            current = []
        else:
            current.append(ch)
    if in_string or "".join(current).strip():
        raise Bad("unterminated statement at the end")
    names = []
    for s in statements:
        m = re.match(r'\s*([A-Z_0-9]+)', s)
        if not m or m.group(1) not in NAMES:
            raise Bad("unknown statement %r" % s[:40])
        names.append(m.group(1))
    if names[0] != "BEGMF" or names[-1] != "ENDMF":
        raise Bad("not BEGMF ... ENDMF")
    return len(names)


def main(directory):
    passed = failed = 0
    for name in sorted(os.listdir(directory)):
        path = os.path.join(directory, name)
        with open(path, "rb") as f:
            data = f.read()
        try:
            if data.startswith(b"BEGMF"):
                n = check_text(data.decode("latin-1"))
            else:
                n = check_binary(data)
            print("ok   %s: %d elements" % (name, n))
            passed += 1
        except Bad as e:
            print("FAIL %s: %s" % (name, e))
            failed += 1
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed or not passed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
