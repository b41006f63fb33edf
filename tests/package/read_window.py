#!/usr/bin/python3
"""Reads the calculator's window through the screen-reader interface (AT-SPI)
and checks that it shows the computed start-up values (or, imported, the
values another check wants). Prints what it found."""
import sys
import time

import pyatspi

WANTED = {
    ("label", "Resultierende Kreisgüte Q-LC: 221"),
    ("label", "Spulengüte: 248"),
    ("text", "L in µH = 1.00"),
    ("text", "C in pF = 500"),
}


def walk(accessible, found, depth=0):
    if accessible is None or depth > 20:
        return
    role = accessible.getRoleName()
    if role == "label":
        found.add(("label", accessible.name))
    elif role in ("text", "entry"):
        try:
            text = accessible.queryText().getText(0, -1)
        except NotImplementedError:
            text = "?"
        found.add(("text", f"{accessible.name} = {text}"))
    for child in accessible:
        walk(child, found, depth + 1)


def main(wanted=WANTED):
    deadline = time.time() + float(sys.argv[1] if len(sys.argv) > 1 else 30)
    found = set()
    while time.time() < deadline:
        found = set()
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name in ("kalvora", "L/C-Kalvora"):
                walk(app, found)
        if wanted <= found:
            print("the installed calculator shows:", sorted(wanted))
            return 0
        time.sleep(0.5)
    print("missing:", sorted(wanted - found))
    print("found:", sorted(found))
    return 1


if __name__ == "__main__":
    sys.exit(main())
