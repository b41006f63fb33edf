#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# kalvora-cli as a careless user or an attacker would run it: --plot onto its
# own input, through planted links, onto devices, FIFOs and a full disk; and
# sweeps whose values lie beyond what the arithmetic can show. Nothing may be
# overwritten that is not the plot, nothing may abort, every row stays. RUNNER
# (for example wine64) runs a program built for another system; the rows that
# need POSIX links, FIFOs and devices are left out there.
#   kalvora_cli_hostile.sh PROGRAM
source "$(dirname "$0")/sweep_harness.sh" "$1"
posix() { [ -z "${RUNNER:-}" ]; }

# A parallel circuit of Q 50 and 20 dB (N = 9) at F0 Hz, 101 points over f0 ± 5·W,
# in Hz and RI with the reference resistance R: f0 and R are free to be extreme.
write_sweep() {  # FILE F0 R
  python3 - "$@" <<'PY'
import sys
name, f0, r = sys.argv[1], float(sys.argv[2]), sys.argv[3]
q, n = 50.0, 9.0
w = (1 + n) ** 0.5 * f0 / q
with open(name, "w") as out:
    out.write(f"# HZ S RI R {r}\n")
    for i in range(101):
        f = f0 + (0.13 - 5) * w + i * 10 * w / 100
        x = f / f0 - f0 / f
        s = (1 + 1j * q * x) / (1 + n + 1j * q * x)
        out.write(f"{f!r} 0 0 {s.real!r} {s.imag!r} 0 0 0 0\n")
PY
}
write_sweep ok.s2p 7.1e6 50
cp ok.s2p ok.orig

# --- The plot never replaces an input ---------------------------------------
expect_plot_refused() {  # NAME PLOT-NAME [MORE SWEEPS...]
  local name=$1 plot=$2
  shift 2
  run --sweep ok.s2p "$@" --inductance 1 --plot "$plot"
  local got=$?
  if [ "$got" = 2 ] && [ ! -s out ] && cmp -s ok.s2p ok.orig \
    && clean err | grep -q "^kalvora-cli: --plot: $plot is the sweep file ok.s2p: the picture would replace the measurement"; then
    pass
  else
    fail "$name (status $got)"
  fi
}
expect_plot_refused "a plot onto its own sweep" ok.s2p
expect_plot_refused "a plot onto its sweep by another path" ./ok.s2p
if posix; then
  ln ok.s2p hard.s2p
  expect_plot_refused "a plot onto a hard link of its sweep" hard.s2p
  ln -s ok.s2p soft.svg
  expect_plot_refused "a plot onto a symbolic link to its sweep" soft.svg
fi

# --- What lies beside the plot's name is never touched ----------------------
if posix; then
  echo "someone else's" >victim
  ln -s victim out.svg.part
  echo "the user's own" >mine.svg.part
  run --sweep ok.s2p --inductance 1 --plot out.svg
  [ $? = 0 ] && [ "$(cat victim)" = "someone else's" ] && [ -L out.svg.part ] && head -c 5 out.svg | grep -q '<?xml' \
    && pass || fail "a planted out.svg.part link is followed"
  run --sweep ok.s2p --inductance 1 --plot mine.svg
  [ $? = 0 ] && [ "$(cat mine.svg.part)" = "the user's own" ] && pass || fail "the user's own mine.svg.part is clobbered"
  [ -z "$(ls -A | grep -E '^\..*\.part$')" ] && pass || fail "a temporary file is left behind: $(ls -A)"
fi

# --- An existing plot keeps its permissions, a link its target's place -----
if posix; then
  echo old >kept.svg
  chmod 640 kept.svg
  run --sweep ok.s2p --inductance 1 --plot kept.svg
  [ $? = 0 ] && [ "$(stat -c %a kept.svg)" = 640 ] && head -c 5 kept.svg | grep -q '<?xml' && pass || fail "permissions of a replaced plot: $(stat -c %a kept.svg)"
  mkdir -p pictures
  echo old >pictures/real.svg
  ln -s pictures/real.svg linked.svg
  run --sweep ok.s2p --inductance 1 --plot linked.svg
  [ $? = 0 ] && [ -L linked.svg ] && head -c 5 pictures/real.svg | grep -q '<?xml' && pass || fail "a link to the plot is replaced instead of its file"
fi

# --- Devices and FIFOs are written in place, never replaced -----------------
if posix; then
  ln -s /dev/null sink.svg
  run --sweep ok.s2p --inductance 1 --plot sink.svg
  [ $? = 0 ] && [ -L sink.svg ] && [ "$(readlink sink.svg)" = /dev/null ] && [ -c /dev/null ] && pass || fail "a plot onto a link to /dev/null"
  # /dev/stdout into a pipe: the picture follows the rows; the link stays.
  "$program" --sweep ok.s2p --inductance 1 --format csv --plot /dev/stdout 2>err | cat >both
  [ "${PIPESTATUS[0]}" = 0 ] && [ -L /dev/stdout ] && [ "$(head -c 6 both)" = sweep, ] && grep -q '^ok.s2p,parallel' both \
    && grep -q '</svg>' both && pass || fail "a plot onto /dev/stdout, a pipe"
  # ... into a file: the picture would replace or overwrite the rows there.
  run --sweep ok.s2p --inductance 1 --format csv --plot /dev/stdout
  [ $? = 2 ] && [ ! -s out ] && clean err | grep -q "^kalvora-cli: --plot: /dev/stdout is the file the rows go to" \
    && pass || fail "a plot onto /dev/stdout, a file"
  mkfifo pipe.svg
  (cat pipe.svg >from-pipe) &
  reader=$!
  run --sweep ok.s2p --inductance 1 --plot pipe.svg
  status=$?
  wait "$reader"
  [ "$status" = 0 ] && [ -p pipe.svg ] && grep -q '</svg>' from-pipe && pass || fail "a plot into a FIFO (status $status)"
  rm -f pipe.svg
  mkfifo lonely.svg
  run --sweep ok.s2p --inductance 1 --format csv --plot lonely.svg
  [ $? = 2 ] && [ -p lonely.svg ] && clean err | grep -q "lonely.svg: cannot be opened for writing: No such device or address" \
    && grep -q '^ok.s2p,parallel' out && pass || fail "a plot into a FIFO nobody reads does not wait, and says why"
  run --sweep ok.s2p --inductance 1 --format csv --plot /dev/full
  [ $? = 2 ] && clean err | grep -q "^kalvora-cli: --plot: /dev/full: cannot be written: No space left on device$" \
    && grep -q '^ok.s2p,parallel' out && pass || fail "a plot onto a full disk names the reason, its row stays"
fi

# --- Values beyond the arithmetic are error rows; every row stays -----------
# Each: the good sweep first, then the extreme one; both rows, exit 1, no
# abort. An extreme option is the good sweep's too: its row is then an error row.
expect_overflow_row() {  # NAME FILE ARGS...
  local name=$1 file=$2
  shift 2
  run --sweep ok.s2p "$file" --inductance 1 --format csv "$@"
  local got=$? first="ok.s2p "
  [ $# = 0 ] || first="ok.s2p $(field 2 error)"
  if [ "$got" = 1 ] && [ "$(clean out | wc -l)" = 3 ] && [ "$(field 1 sweep) $(field 1 error)" = "$first" ] \
    && { [ $# != 0 ] || [ -n "$(field 1 C_fit_pF)" ]; } && [ "$(field 2 sweep)" = "$file" ] \
    && [[ "$(field 2 error)" =~ ^(overflow|invalid-operation|division-by-zero)$ ]] && [ ! -s err ]; then
    pass
  else
    fail "$name (status $got)"
  fi
}
cp ok.s2p ok2.s2p
expect_overflow_row "--impedance 1e308" ok2.s2p --impedance 1e308
expect_overflow_row "--impedance 1e400" ok2.s2p --impedance 1e400
expect_overflow_row "--impedance 1e-320" ok2.s2p --impedance 1e-320
write_sweep r-huge.s2p 7.1e6 1e308
expect_overflow_row "an option line's R 1e308" r-huge.s2p
write_sweep f-tiny.s2p 1e-300 50
expect_overflow_row "an f0 of 1e-300 Hz" f-tiny.s2p

# --- A file too large for the memory there is: its row, the others go on ---
# Under a cap on the address space (which AddressSanitizer's own reservations
# exceed: the plain build only), a 150 MB file cannot be held.
if posix && ! ldd "$program" 2>/dev/null | grep -q libasan; then
  truncate -s 150M huge.s2p
  (ulimit -v 100000; "$program" --sweep ok.s2p huge.s2p ok.s2p --inductance 1 --format csv >out 2>err)
  status=$?
  rm -f huge.s2p
  [ "$status" = 1 ] && [ "$(clean out | wc -l)" = 4 ] && [ "$(field 1 error) $(field 3 error)" = " " ] \
    && [ "$(field 2 message)" = "huge.s2p: cannot be read: there is not enough memory for it" ] && [ ! -s err ] \
    && pass || fail "a sweep too large for the memory (status $status)"
fi

finish
