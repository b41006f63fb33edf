#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads, through AT-SPI, the calculator started as the file manager starts it
for docs/notch-sweep.s2p: the notch of its circuit (L = 1 uH, Q = 221 at
7.1 MHz in 50 ohm: f0 7100.00 kHz, depth 20 log10(1 + Q 2 pi f0 L / 100) =
39.964 dB) is in the fields, and the circuit Q is the one of that notch with
the start-up C of 500 pF in 50 ohm, worked out by hand:
2 * 50 * (10^(39.964/20) - 1) * 2 pi * 7100.00 kHz * 500 pF = 219.9."""
import sys

import read_window

WANTED = {
    ("text", "Frequenz[kHz] = 7100.00"),
    ("text", "Sperrtiefe[db] = 39.964"),
    ("text", "C in pF = 500"),
    ("label", "Resultierende Kreisgüte Q-LC: 220"),
    # The sweep's window, each value read with its label: the circuit's f0, its
    # Q of 221 from a clean sweep (to seven digits, no uncertainty there), and its C, 1/((2 pi f0)^2 L)
    # = 502.47 pF, with four significant digits.
    ("label", "Resonanzfrequenz f0 [kHz]: 7100.00"),
    ("label", "Kreisgüte aus der Kurvenform: 221.0000 ± 0.0000"),
    ("label", "C aus dem Sweep [pF]: 502.5"),
}

if __name__ == "__main__":
    sys.exit(read_window.main(WANTED))
