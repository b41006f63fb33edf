#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The stored results of a recalculation, worked out independently of the
program: exact rational arithmetic, rounded to nearest-even after every
operation to the precision the x87 unit is set to (64 bits), and to double or
single precision where a value is stored. Prints the rows of the golden table
in RecalculationTest.cpp; `--precision 53` shows what a unit left at 53 bits
would store instead.

    python3 tests/measure/golden_values.py [--precision 64|53]
"""
import argparse
import decimal
from fractions import Fraction

def round_to(x, bits):
    """x rounded to nearest, ties to even, with `bits` significant bits (normal range)."""
    if x == 0:
        return Fraction(0)
    sign = -1 if x < 0 else 1
    x = abs(x)
    e = x.numerator.bit_length() - x.denominator.bit_length()
    if Fraction(2) ** e > x:
        e -= 1
    scale = Fraction(2) ** (bits - 1 - e)       # x * scale lies in [2^(bits-1), 2^bits)
    m = x * scale
    q, r = divmod(m.numerator, m.denominator)
    twice = 2 * r
    if twice > m.denominator or (twice == m.denominator and q % 2 == 1):
        q += 1
    return sign * Fraction(q) / scale

P = 64  # set by --precision
def ext(x): return round_to(x, P)          # an x87 operation's result
def lit(text): return round_to(Fraction(text), 64)  # a long double literal or converted text
def dbl(x): return round_to(x, 53)          # stored as double
def sgl(x): return round_to(x, 24)          # stored as float

def exp_ext(x):
    with decimal.localcontext() as c:
        c.prec = 80
        d = decimal.Decimal(x.numerator) / decimal.Decimal(x.denominator)
        return round_to(Fraction(d.exp()), 64)  # expl: correctly rounded (checked against the program)

PI = lit("3.14159265358979323846264338327950288")
FOUR_PI = 4 * PI
LN10 = lit("2.30258509299404568401799145468436421")
PICO, MICRO, TWENTIETH = lit("1e-12"), lit("1e-6"), lit("0.05")

def recalculate(c_pf, l_uh, f_khz, notch_db, z_ohm, q_cap, mode, circuit):
    v = {}
    v["FreqHz"] = dbl(ext(lit(f_khz) * 1000))
    def partner(f, comp):
        d = ext(ext(ext(ext(ext(f * f) * 4) * PI) * PI) * comp)
        return ext(1 / d)
    if mode == "C":
        v["CapFarad"] = dbl(ext(lit(c_pf) * PICO))
        v["IndHenry"] = dbl(partner(v["FreqHz"], v["CapFarad"]))
    else:
        v["IndHenry"] = dbl(ext(lit(l_uh) * MICRO))
        v["CapFarad"] = dbl(partner(v["FreqHz"], v["IndHenry"]))
    v["NotchDb"] = sgl(lit(notch_db))
    v["ZOhm"] = sgl(lit(z_ohm))
    factor = dbl(ext(exp_ext(ext(ext(LN10 * v["NotchDb"]) * TWENTIETH)) - 1))
    if circuit == "P":
        q = ext(ext(v["ZOhm"] / ext(ext(PI * v["FreqHz"]) * v["IndHenry"])) * factor)
    else:
        q = ext(ext(ext(ext(FOUR_PI * v["FreqHz"]) * v["IndHenry"]) / v["ZOhm"]) * factor)
    v["QCircuit"] = sgl(q)
    cap_q = dbl(lit(q_cap))
    v["QCoil"] = sgl(ext(1 / ext(ext(1 / v["QCircuit"]) - ext(1 / cap_q))))
    return v

CASES = [  # name, C, L, f, dB, Z, Q_cap, entry, circuit
    ("StartUp", "500", "1", "7100", "40", "50", "2000", "C", "P"),
    ("SeriesInductanceEntry", "1", "0.00123", "99999.99", "40", "50", "2000", "L", "S"),
    ("OddValues", "0.1", "1", "1234.5678", "17.3", "75", "2000", "C", "P"),
    ("SmallCoil", "1", "3.3", "14000", "25.1", "50", "800", "L", "P"),
    ("BigCapacitor", "2200", "1", "455", "31.7", "600", "1500", "C", "S"),
]

def main():
    global P
    ap = argparse.ArgumentParser()
    ap.add_argument("--precision", type=int, default=64)
    P = ap.parse_args().precision
    for name, c, l, f, db, z, q, mode, circuit in CASES:
        v = recalculate(c, l, f, db, z, q, mode, circuit)
        d = lambda k: float(v[k]).hex()
        s = lambda k: float(v[k]).hex() + "f"
        print(f'    TStoredCase{{"{name}", {{"{c}", "{l}", "{f}", "{db}", "{z}", "{q}"}}, {mode}, {circuit},')
        print(f"                {d('FreqHz')}, {d('CapFarad')}, {d('IndHenry')},")
        print(f"                {s('NotchDb')}, {s('ZOhm')}, {s('QCircuit')}, {s('QCoil')}}},")

if __name__ == "__main__":
    main()
