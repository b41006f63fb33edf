#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What a screen reader hears from the calculator, read through AT-SPI (as Orca
does) while the window recalculates: the inner group's name, only the shown
circuit picture, and for every result that changes the event Orca reads (text
changed; for the result labels also their name changed).
Usage: screen_reader.py SECONDS, with the calculator starting on the same bus."""
import sys
import time

import pyatspi
from gi.repository import GLib

Q_LC = "Resultierende Kreisgüte Q-LC"
COIL_Q = "Spulengüte"


def descendants(accessible, depth=0):
    if accessible is None or depth > 20:
        return
    yield accessible
    for child in accessible:
        yield from descendants(child, depth + 1)


def find_window():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name in ("kalvora", "L/C-Kalvora"):
            for window in app:
                return window
    return None


def one(window, roles, name=None, prefix=None):
    found = [a for a in descendants(window) if a.getRoleName() in roles
             and (name is None or a.name == name) and (prefix is None or a.name.startswith(prefix))]
    return found[0] if len(found) == 1 else None


def pump_until(predicate, seconds):
    """Dispatches the bus's events until the predicate holds or the deadline passes."""
    deadline = time.time() + seconds
    context = GLib.MainContext.default()
    while True:
        while context.pending():
            context.iteration(False)
        value = predicate()
        if value or time.time() > deadline:
            return value
        time.sleep(0.02)


class Listener:
    def __init__(self):
        self.heard = []
        for kind in ("object:text-changed:insert", "object:property-change:accessible-name"):
            pyatspi.Registry.registerEventListener(self.record, kind)

    def record(self, event):
        what = event.any_data if event.type.startswith("object:text-changed") else event.source.name
        self.heard.append((event.type.split(":")[1], event.source.getRoleName(), str(what)))

    def has(self, kind, role, what):
        return (kind, role, what) in self.heard


def main():
    seconds = float(sys.argv[1]) if len(sys.argv) > 1 else 30
    failures = []

    def expect(condition, what):
        print(("ok   " if condition else "FAIL ") + what)
        if not condition:
            failures.append(what)

    window = pump_until(find_window, seconds)
    if window is None:
        print("FAIL the calculator's window is not on the accessibility bus")
        return 1
    expect(pump_until(lambda: one(window, ("label",), f"{COIL_Q}: 248"), seconds) is not None,
           "the start-up results are read")

    def pictures():
        return sorted(a.name for a in descendants(window) if a.getRoleName() in ("image", "icon"))

    expect(one(window, ("panel", "grouping"), "LC-Werte") is not None, 'the inner group is named "LC-Werte"')
    expect(pictures() == ["Parallelschaltung"], f"only the shown circuit picture is listed: {pictures()}")

    # The series fixture: the worked example gives Q-LC 178 and a coil Q of 195.
    listener = Listener()
    series = one(window, ("radio button",), "Serienschaltung")
    action = series.queryAction()
    action.doAction([action.getName(i) for i in range(action.nActions)].index("Toggle"))
    wanted = [("text-changed", "label", "178"), ("text-changed", "label", "195"),
              ("property-change", "label", f"{Q_LC}: 178"), ("property-change", "label", f"{COIL_Q}: 195")]
    pump_until(lambda: all(listener.has(*w) for w in wanted), 10)
    for w in wanted:
        expect(listener.has(*w), f"after switching to the series fixture, heard {w}")
    expect(pump_until(lambda: pictures() == ["Serienschaltung"], 5),
           f"only the series picture is listed: {pictures()}")

    # Twice the frequency, then on to the next field: the computed L is a quarter.
    frequency = one(window, ("text", "entry"), "Frequenz[kHz]")
    notch = one(window, ("text", "entry"), "Sperrtiefe[db]")
    frequency.queryComponent().grabFocus()
    frequency.queryEditableText().setTextContents("14200")
    notch.queryComponent().grabFocus()
    expect(pump_until(lambda: listener.has("text-changed", "text", "0.25"), 10),
           "the computed L field announces its new text 0.25")
    q_lc = one(window, ("label",), prefix=Q_LC)
    new_q = q_lc.queryText().getText(0, -1) if q_lc else ""
    expect(new_q not in ("", "178") and listener.has("text-changed", "label", new_q)
           and listener.has("property-change", "label", f"{Q_LC}: {new_q}"),
           f"Q-LC announces its new value {new_q!r} as text and name")

    if failures:
        print("heard:", listener.heard)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
