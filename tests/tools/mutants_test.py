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


class ChosenFiles(unittest.TestCase):
    """Which sources a run takes, and the tests each folder's mutants face."""

    def test_a_sweep_file_is_taken_with_its_lines(self):
        files = mutants.chosen_files([str(mutants.ROOT / "sweep" / "Touchstone.cpp") + ":10-12"])
        self.assertEqual(files, {"sweep/Touchstone.cpp": [10, 11, 12]})

    def test_the_sweep_folder_stands_for_its_sources(self):
        files = mutants.chosen_files([str(mutants.ROOT / "sweep")])
        self.assertIn("sweep/Touchstone.cpp", files)
        self.assertTrue(all(f.startswith("sweep/") and f.endswith(".cpp") for f in files))

    def test_each_folder_faces_its_own_tests_and_the_command_lines(self):
        self.assertIn("sweep_tests", mutants.COVERING["sweep"])
        for folder, suites in mutants.COVERING.items():
            for suite in suites:
                self.assertIn(suite, mutants.SUITES, folder)

    def test_a_file_no_tests_cover_is_refused(self):
        with self.assertRaises(SystemExit) as refused:
            mutants.chosen_files([str(mutants.ROOT / "app")])
        self.assertIn("only measure/, cli/, sweep/ have tests", str(refused.exception))

    def test_the_default_leaves_sweep_to_be_named(self):
        self.assertEqual({f.split("/")[0] for f in mutants.chosen_files([])}, {"measure", "cli"})


if __name__ == "__main__":
    unittest.main()
