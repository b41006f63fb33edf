#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes cli/DisplayWidths.inc: the code points a terminal shows in no column
and those it shows in two, as the C library's wcwidth() has them in the
C.UTF-8 locale (what a Linux terminal uses to place the text).

    tools/display_widths.py > cli/DisplayWidths.inc

Code points wcwidth() does not know (-1: unassigned, surrogates) are left to
one column. The widths test compares every code point with wcwidth() again.
"""

import ctypes
import platform

LC_CTYPE = 0


def width(libc, c):
    if 0xD800 <= c <= 0xDFFF:
        return 1
    w = libc.wcwidth(ctypes.c_wchar(chr(c)))
    return 1 if w < 0 else w


def ranges(libc, wanted):
    found, start = [], None
    for c in range(0xA0, 0x110000):
        if width(libc, c) == wanted:
            if start is None:
                start = c
        elif start is not None:
            found.append((start, c - 1))
            start = None
    if start is not None:
        found.append((start, 0x10FFFF))
    return found


def table(name, found):
    lines = [f"constexpr std::array<Range, {len(found)}> {name} = {{{{"]
    cells = [f"{{0x{a:04X}, 0x{b:04X}}}," for a, b in found]
    for i in range(0, len(cells), 5):
        lines.append("    " + " ".join(cells[i:i + 5]))
    lines.append("}};")
    return "\n".join(lines)


def main():
    libc = ctypes.CDLL("libc.so.6")
    libc.setlocale.restype = ctypes.c_char_p  # NULL, None here, when the locale is missing
    if libc.setlocale(LC_CTYPE, b"C.UTF-8") is None:
        raise SystemExit("the C.UTF-8 locale is missing")
    print("// SPDX-License-Identifier: GPL-3.0-or-later")
    print(f"// Written by tools/display_widths.py from wcwidth() of glibc {platform.libc_ver()[1]}"
          " (C.UTF-8); do not edit.")
    print("// Code points a terminal shows in no column: combining marks, format characters.")
    print(table("kZeroWidth", ranges(libc, 0)))
    print("// Code points a terminal shows in two columns: East Asian wide and full-width forms, emoji.")
    print(table("kWide", ranges(libc, 2)))


if __name__ == "__main__":
    main()
