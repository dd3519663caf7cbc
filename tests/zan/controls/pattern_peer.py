"""Peer of the mask pattern test: full / partial / no match of python3-regex for each line
"<pattern hex> <text hex>" ("-" for an empty text) on standard input, one word a line on standard output. The pattern's
escape "/" is translated to a backslash."""
import sys

import regex

DIGITS = {8: "01234567", 10: "0123456789", 16: "0123456789abcdefABCDEF"}
# Letter classes the peer spells otherwise.
LETTERS = {"l": "[a-zA-Z]", "L": "[^a-zA-Z]"}

for line in sys.stdin:
    p_hex, t_hex = line.split()
    t_hex = "" if t_hex == "-" else t_hex
    pattern = bytes.fromhex(p_hex).decode("latin1")
    text = bytes.fromhex(t_hex).decode("latin1")
    translated = ""
    i = 0
    while i < len(pattern):
        c = pattern[i]
        if c == "/" and i + 1 < len(pattern):
            e = pattern[i + 1]
            # Numeric escapes: "/o" octal (3 digits), "/x" hexadecimal (2), "/" decimal (3).
            base, digits, skip = {"o": (8, 3, 2), "x": (16, 2, 2)}.get(e, (10, 3, 1))
            if e in "ox" or e.isdigit():
                j = i + skip
                number = ""
                while len(number) < digits and j < len(pattern) and pattern[j] in DIGITS[base]:
                    number += pattern[j]
                    j += 1
                translated += "\\x%02x" % int(number, base)
                i = j
                continue
            translated += LETTERS.get(e, "\\" + e)
            i += 2
            continue
        translated += "\\\\" if c == "\\" else c
        i += 1
    m = regex.fullmatch(translated, text, flags=regex.ASCII, partial=True)
    print("none" if m is None else "partial" if m.partial else "full")
