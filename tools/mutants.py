#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""One-line mutations of the arithmetic and the command line, and the tests that miss them.

    tools/mutants.py [--list] [FILE | FOLDER | FILE:LINE | FILE:FROM-TO ...]
    (default: measure/ and cli/; sweep/ when named; ./dev mutants calls it)

A folder stands for its .cpp files; a header is mutated when it is named;
FILE:FROM-TO takes only the mutants of those lines (after a new test row, say).
--list only shows the mutants it would make.

Each mutant changes one code line of one file in a way a developer could slip:
a relational operator moved by one (< and <=, > and >=), == and != swapped,
&& and || swapped, an integer constant off by one, a statement dropped, a
returned number or truth value negated. It is built incrementally and the
tests that cover its folder run against it, cheapest first, each with a
timeout. What no test notices is listed as a survivor, for a person to answer
with a test row that pins a real behaviour, or to leave as an equivalent
mutation. It is a question, not a gate: it always exits 0 once it has run.

The work tree is never written: the sources are copied into build-mutants/src
(refreshed at each start) and mutated there, so an interrupted run leaves
nothing behind in the sources.
"""

import fcntl
import hashlib
import os
import re
import shutil
import signal
import subprocess
import sys
import time
from dataclasses import dataclass
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
WORK = ROOT / "build-mutants"
SRC = WORK / "src"      # the copy that is mutated
BIN = WORK / "build"    # its build
# sweep/ is left to be named: its fit's mutants each run the accuracy grid.
DEFAULT_FOLDERS = ["measure", "cli"]

# The tests that cover each folder, cheapest first, and what they need built.
# The command line's tests exercise the arithmetic and the sweep reader too.
SUITES = {
    "measure_tests": (["tests/measure_tests", "--gtest_brief=1"], ["measure_tests"]),
    "sweep_tests": (["tests/sweep_tests", "--gtest_brief=1"], ["sweep_tests"]),
    "cli_tests": (["tests/cli_tests", "--gtest_brief=1"], ["cli_tests"]),
    "cli_sweep_tests": (["tests/cli_sweep_tests", "--gtest_brief=1"], ["cli_sweep_tests"]),
    "CommandLineTool": (["ctest", "-R", "^CommandLineTool$"], ["kalvora-cli"]),
    "CommandLineSweeps": (["ctest", "-R", "^CommandLineSweeps$"], ["kalvora-cli"]),
    "CommandLineHostile": (["ctest", "-R", "^CommandLineHostile$"], ["kalvora-cli"]),
    "ForeignFloatingPointStates": (["ctest", "-R", "^ForeignFloatingPointStates$"], ["kalvora-cli", "foreign_state"]),
}
COVERING = {
    "measure": ["measure_tests", "cli_tests", "CommandLineTool", "ForeignFloatingPointStates"],
    "cli": ["cli_tests", "cli_sweep_tests", "CommandLineTool", "CommandLineSweeps", "CommandLineHostile"],
    "sweep": ["sweep_tests", "cli_sweep_tests", "CommandLineSweeps", "CommandLineHostile"],
}
BUILD_TIMEOUT = 900  # seconds; a header mutant rebuilds everything on a busy machine


@dataclass
class Mutant:
    file: str   # relative to the root
    line: int   # counted from 1
    original: str
    mutated: str
    kind: str


# ---------------------------------------------------------------- the mutations

def code_mask(lines):
    """Each line with comments, preprocessor lines and the insides of string and
    character literals blanked (same length), so that patterns only see code."""
    masked = []
    in_block = False
    for line in lines:
        out = []
        i = 0
        if not in_block and line.lstrip().startswith("#"):
            masked.append(" " * len(line))
            continue
        while i < len(line):
            c = line[i]
            if in_block:
                if line.startswith("*/", i):
                    in_block = False
                    out.append("  ")
                    i += 2
                else:
                    out.append(" ")
                    i += 1
            elif line.startswith("//", i):
                out.append(" " * (len(line) - i))
                break
            elif line.startswith("/*", i):
                in_block = True
                out.append("  ")
                i += 2
            elif c in "\"'" and not (c == "'" and i > 0 and (line[i - 1].isalnum())):  # 1'000 is a digit separator
                j = i + 1
                while j < len(line) and line[j] != c:
                    j += 2 if line[j] == "\\" else 1
                out.append(c + "_" * (min(j, len(line)) - i - 1) + (c if j < len(line) else ""))
                i = j + 1
            else:
                out.append(c)
                i += 1
        masked.append("".join(out))
    return masked


RELATIONAL = {"<": "<=", "<=": "<", ">": ">=", ">=": ">", "==": "!=", "!=": "=="}
LOGICAL = {"&&": "||", "||": "&&"}
# Binary operators are written with a space on each side here; templates and
# references (std::vector<int>, T&&) are not.
OPERATOR = re.compile(r"(?<= )(<=|>=|==|!=|<|>|&&|\|\|)(?= )")
INTEGER = re.compile(r"(?<![\w.])(0[xX][0-9A-Fa-f]+|\d+)(?![\w.'])")
DECLARATION = re.compile(r"^\s*(?:const\s+|constexpr\s+|static\s+|inline\s+|thread_local\s+)*[A-Za-z_][\w:<>,]*(?:<[^;=]*>)?[\s*&]+[A-Za-z_]\w*\s*(?:=|\{|\(|\[|;)")
NOT_DROPPED = re.compile(r"^\s*(return|case|default|using|typedef|namespace|static_assert|break|continue|public|private|protected|enum|class|struct)\b")
SCOPE = re.compile(r"^\s*(namespace|class|struct|enum|union)\b|^\s*(public|private|protected):")


def in_function_body(masked, index):
    """Whether line `index` sits in a block of statements, judged by indentation
    (four spaces a level): the nearest less indented line must not open a
    namespace, a class or an enum, nor be an access label."""
    indent = len(masked[index]) - len(masked[index].lstrip())
    if indent == 0:
        return False
    for k in range(index - 1, -1, -1):
        line = masked[k]
        if line.strip() and len(line) - len(line.lstrip()) < indent:
            if line.strip() == "{" and k > 0:
                line = masked[k - 1]
            return not SCOPE.match(line)
    return False
ARITHMETIC_TYPES = {"int", "long", "double", "float", "Extended", "std::size_t", "std::int64_t", "std::uint64_t",
                    "std::uint32_t", "unsigned", "char"}
SIGNATURE = re.compile(r"^(?:inline\s+|static\s+|constexpr\s+)*([\w:]+(?:<[^()]*>)?)\s+[\w:~]+\(")
LAMBDA_OPENS = re.compile(r"\]\s*(\([^()]*\))?\s*(mutable\s*)?(->\s*[\w:]+\s*)?\{\s*$")
RETURN = re.compile(r"\breturn ([^;]+);")


def return_type(masked, index):
    """The declared return type of the function whose body holds the return on
    line `index`; '' inside a lambda, a constructor or when it cannot be told."""
    line = masked[index]
    head = line[:line.find("return")]
    if "{" in head:  # a function or a lambda defined on this very line
        if "](" in head.replace("] (", "](") or "] {" in head:
            return ""
        m = SIGNATURE.match(head.lstrip())
        return m.group(1) if m else ""
    depth = 0
    for k in range(index - 1, -1, -1):
        for c in reversed(masked[k]):
            if c == "}":
                depth += 1
            elif c == "{" and depth:
                depth -= 1
            elif c == "{":  # a block around the line: a lambda, a function, or an if or for
                if LAMBDA_OPENS.search(masked[k]):
                    return ""
                if masked[k].strip() == "{":  # a function body; its signature above
                    for j in range(k - 1, -1, -1):
                        if not masked[j].strip():
                            return ""
                        m = SIGNATURE.match(masked[j])
                        if m:
                            return m.group(1)
                    return ""
    return ""


def mutants_of(rel, text):
    lines = text.split("\n")
    masked = code_mask(lines)
    found = []

    def add(index, start, end, replacement, kind):
        line = lines[index]
        found.append(Mutant(rel, index + 1, line, line[:start] + replacement + line[end:], kind))

    for i, code in enumerate(masked):
        if not code.strip() or "static_assert" in code:
            continue
        for m in OPERATOR.finditer(code):
            op = m.group(1)
            if op in RELATIONAL:
                add(i, m.start(), m.end(), RELATIONAL[op], "relational")
            else:
                add(i, m.start(), m.end(), LOGICAL[op], "logical")
        for m in INTEGER.finditer(code):
            literal = m.group(1)
            if literal.lower().startswith("0x"):
                digits = literal[2:]
                bumped = format(int(digits, 16) + 1, "0%d%s" % (len(digits), "X" if digits.isupper() else "x"))
                add(i, m.start(), m.end(), literal[:2] + bumped, "constant")
            else:
                add(i, m.start(), m.end(), str(int(literal) + 1), "constant")
        r = RETURN.search(code)
        if r and r.group(1).strip() not in ("", "{}"):
            kind = return_type(masked, i)
            expr = lines[i][r.start(1):r.end(1)]
            if kind == "bool":
                add(i, r.start(1), r.end(1), "!(%s)" % expr, "return")
            elif kind in ARITHMETIC_TYPES:
                add(i, r.start(1), r.end(1), "-(%s)" % expr, "return")
        stripped = code.strip()
        previous = next((masked[k].rstrip() for k in range(i - 1, -1, -1) if masked[k].strip()), "")
        starts_statement = previous == "" or previous[-1] in ";{}:" or previous.endswith("else") \
            or re.match(r"^\s*(if|for|while)\b.*\)$", previous)
        if (stripped.endswith(";") and not stripped.startswith("}") and starts_statement
                and code.count("(") == code.count(")") and code.count("{") == code.count("}")
                and not NOT_DROPPED.match(code) and not DECLARATION.match(code) and in_function_body(masked, i)):
            indent = len(lines[i]) - len(lines[i].lstrip())
            found.append(Mutant(rel, i + 1, lines[i], lines[i][:indent] + ";", "statement dropped"))
    return found


# ---------------------------------------------------------------- the copy and its build

def run(cmd, cwd, timeout=None, quiet=True):
    """Runs cmd in its own process group; returns its exit status, or None when it
    ran out of time (the whole group is then killed)."""
    out = subprocess.DEVNULL if quiet else None
    with subprocess.Popen(cmd, cwd=cwd, stdout=out, stderr=out, start_new_session=True) as proc:
        try:
            return proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None
        finally:
            if proc.poll() is None:
                os.killpg(proc.pid, signal.SIGKILL)
                proc.wait()


def sync_copy():
    """The copy holds exactly the work tree's files (tracked and new, not ignored);
    a file is rewritten only when it differs, so the build stays incremental."""
    listed = subprocess.run(["git", "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                            cwd=ROOT, check=True, capture_output=True).stdout.decode().split("\0")
    wanted = set()
    for rel in filter(None, listed):
        source = ROOT / rel
        if not source.is_file():
            continue
        wanted.add(rel)
        target = SRC / rel
        data = source.read_bytes()
        if not target.is_file() or target.read_bytes() != data:
            target.parent.mkdir(parents=True, exist_ok=True)
            target.write_bytes(data)
            shutil.copymode(source, target)
    for path in SRC.rglob("*"):
        if path.is_file() and path.relative_to(SRC).as_posix() not in wanted:
            path.unlink()


def configure():
    cmd = ["cmake", "-S", str(SRC), "-B", str(BIN), "-DKALVORA_GUI=OFF", "-DKALVORA_BENCH=OFF",
           "-DBUILD_TESTING=ON", "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
           # No debug information: a mutant that compiles to the same object code is seen at once.
           "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG",
           "-DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST"]
    if shutil.which("ccache"):
        cmd.append("-DCMAKE_CXX_COMPILER_LAUNCHER=ccache")
    if run(cmd, ROOT, quiet=False) != 0:
        sys.exit("mutants: cmake could not configure %s" % BIN)


def build(targets):
    return run(["cmake", "--build", str(BIN), "-j2", "--target", *targets], ROOT, BUILD_TIMEOUT)


def object_digest(rel):
    """The digest of the object file compiled from a .cpp, or None for a header."""
    if not rel.endswith(".cpp"):
        return None
    folder, name = os.path.split(rel)
    objects = list((BIN / folder / "CMakeFiles").glob("*.dir/" + name + ".o"))
    if len(objects) != 1:
        return None
    return hashlib.sha256(objects[0].read_bytes()).hexdigest()


# ---------------------------------------------------------------- the run

def chosen_files(arguments):
    """{file: the lines to mutate, or None for all} from FILE, FOLDER or FILE:FROM[-TO]."""
    files = {}
    for arg in arguments or [str(ROOT / folder) for folder in DEFAULT_FOLDERS]:  # from any folder
        lines = None
        span = re.fullmatch(r"(.+):(\d+)(?:-(\d+))?", arg)
        if span:
            arg, first = span.group(1), int(span.group(2))
            lines = range(first, int(span.group(3) or first) + 1)
        path = (Path.cwd() / arg).resolve()
        if not path.exists():
            sys.exit("mutants: %s does not exist" % arg)
        try:
            rel = path.relative_to(ROOT)
        except ValueError:
            sys.exit("mutants: %s is outside the project" % arg)
        if rel.parts[:1] and rel.parts[0] not in COVERING:
            sys.exit("mutants: %s: only %s have tests that cover them here"
                     % (arg, ", ".join(folder + "/" for folder in COVERING)))
        # A folder stands for its .cpp files: a mutated header rebuilds every test
        # that includes it, minutes a mutant here. A header named alone is taken.
        paths = sorted(path.rglob("*.cpp")) if path.is_dir() else [path]
        for p in paths:
            if p.suffix in (".cpp", ".h"):
                key = p.relative_to(ROOT).as_posix()
                files[key] = None if lines is None or files.get(key, ()) is None \
                    else sorted(set(files.get(key, [])) | set(lines))
    return dict(sorted(files.items()))


def chosen_mutants(files, root):
    return [m for rel, lines in files.items() for m in mutants_of(rel, (root / rel).read_text(encoding="utf-8"))
            if lines is None or m.line in lines]


def main():
    arguments = sys.argv[1:]
    listing = "--list" in arguments  # only show the mutants, build nothing
    files = chosen_files([a for a in arguments if a != "--list"])
    if listing:
        for m in chosen_mutants(files, ROOT):
                print("%s:%d: %s → %s  (%s)" % (m.file, m.line, m.original.strip(), m.mutated.strip(), m.kind))
        return
    started = time.monotonic()
    SRC.mkdir(parents=True, exist_ok=True)
    lock = open(WORK / "lock", "w")  # held until this process ends
    try:
        fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except BlockingIOError:
        sys.exit("mutants: another run is using %s" % WORK)
    sync_copy()
    configure()
    all_targets = sorted({t for folder in COVERING for s in COVERING[folder] for t in SUITES[s][1]})
    print("mutants: building the unmutated sources", flush=True)
    if build(all_targets) != 0:
        sys.exit("mutants: the unmutated sources do not build")

    # The unmutated tests must pass; their time sets each suite's timeout.
    timeouts = {}
    for name, (cmd, _) in SUITES.items():
        t0 = time.monotonic()
        if run(cmd, BIN, timeout=600) != 0:
            sys.exit("mutants: %s fails on the unmutated sources; fix that first" % name)
        timeouts[name] = max(30.0, 10 * (time.monotonic() - t0))

    mutants = chosen_mutants(files, SRC)
    print("mutants: %d mutants in %d files" % (len(mutants), len(files)), flush=True)

    tally = {"killed": 0, "survived": 0, "not compiled": 0, "timed out": 0}
    survivors = []
    baseline = {}
    for n, mutant in enumerate(mutants, 1):
        path = SRC / mutant.file
        original = path.read_text(encoding="utf-8")
        suites = COVERING[mutant.file.split("/")[0]]
        targets = sorted({t for s in suites for t in SUITES[s][1]})
        if mutant.file not in baseline:
            baseline[mutant.file] = object_digest(mutant.file)
        lines = original.split("\n")
        lines[mutant.line - 1] = mutant.mutated
        note = ""
        try:
            path.write_text("\n".join(lines), encoding="utf-8")
            if build(targets) != 0:
                verdict = "not compiled"
            elif baseline[mutant.file] is not None and object_digest(mutant.file) == baseline[mutant.file]:
                verdict, note = "survived", "  [same object code]"
            else:
                verdict = "survived"
                for suite in suites:
                    status = run(SUITES[suite][0], BIN, timeouts[suite])
                    if status is None:
                        verdict = "timed out"
                        break
                    if status != 0:
                        verdict = "killed"
                        break
        finally:
            path.write_text(original, encoding="utf-8")
        tally[verdict] += 1
        where = "%s:%d" % (mutant.file, mutant.line)
        print("[%d/%d] %-40s %-17s %s" % (n, len(mutants), where, mutant.kind, verdict), flush=True)
        if verdict == "survived":
            survivors.append("%s: %s → %s%s" % (where, mutant.original.strip(), mutant.mutated.strip(), note))

    # The sources as they are, for the next incremental build.
    build(all_targets)
    report = ["", "Survivors (file:line: original → mutant):"] + (survivors or ["(none)"])
    report.append("")
    report.append("%d mutants made: %d killed, %d survived, %d not compiled, %d timed out (detected); %.0f min"
                  % (len(mutants), tally["killed"], tally["survived"], tally["not compiled"], tally["timed out"],
                     (time.monotonic() - started) / 60))
    print("\n".join(report))
    (WORK / "survivors.txt").write_text("\n".join(report) + "\n", encoding="utf-8")


def interrupted(signum, frame):
    raise KeyboardInterrupt


if __name__ == "__main__":
    # Ctrl+C, a closed terminal or a kill all end the run through the same path,
    # which puts the mutated copy back and stops the build or test it started;
    # also when the run was started in the background, with Ctrl+C ignored.
    for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(number, interrupted)
    try:
        main()
    except KeyboardInterrupt:
        sys.exit("mutants: interrupted (the work tree was never changed; build-mutants/src is refreshed next time)")
