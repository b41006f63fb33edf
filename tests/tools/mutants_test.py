#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# The mutations tools/mutants.py makes of a small source: code only (never a
# comment, an include or the inside of a literal), templates and references
# left alone, no statement dropped outside a function body, a return negated
# only where the function's type is known.
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools"))
import mutants  # noqa: E402

SOURCE = """\
// SPDX-License-Identifier: GPL-3.0-or-later
#include <vector>

namespace demo {

struct TBox {
    int Count = 0;  // a < b in a comment
    TBox() noexcept;
};

bool Small(int x) { return x < 10; }

int Sum(const std::vector<int>& values, bool strict)
{
    int total = 0;
    for (int v : values) total += v;
    if (strict && total != 0) Log("a && b == 1");
    if (total > '9') total &= 0x7F;
    const auto twice = [](int v) {
        return v + v;
    };
    /* x < 1 && y
       == 2 */
    return twice(total);
}

} // namespace demo
"""

EXPECTED = {
    (7, "constant", "int Count = 1;  // a < b in a comment"),
    (11, "relational", "bool Small(int x) { return x <= 10; }"),
    (11, "constant", "bool Small(int x) { return x < 11; }"),
    (11, "return", "bool Small(int x) { return !(x < 10); }"),
    (15, "constant", "int total = 1;"),
    (16, "statement dropped", ";"),
    (17, "logical", 'if (strict || total != 0) Log("a && b == 1");'),
    (17, "relational", 'if (strict && total == 0) Log("a && b == 1");'),
    (17, "constant", 'if (strict && total != 1) Log("a && b == 1");'),
    (17, "statement dropped", ";"),
    (18, "relational", "if (total >= '9') total &= 0x7F;"),
    (18, "constant", "if (total > '9') total &= 0x80;"),
    (18, "statement dropped", ";"),
    (24, "return", "return -(twice(total));"),
}


class MutationsOfASource(unittest.TestCase):
    def test_exactly_the_expected_mutants(self):
        made = {(m.line, m.kind, m.mutated.strip()) for m in mutants.mutants_of("demo/Demo.cpp", SOURCE)}
        self.assertEqual(made, EXPECTED)

    def test_each_mutant_changes_only_its_line(self):
        lines = SOURCE.split("\n")
        for m in mutants.mutants_of("demo/Demo.cpp", SOURCE):
            self.assertEqual(m.original, lines[m.line - 1])
            self.assertNotEqual(m.mutated, m.original)
            self.assertNotIn("\n", m.mutated)


if __name__ == "__main__":
    unittest.main()
