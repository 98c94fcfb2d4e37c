#!/usr/bin/env bash
# machine_run, as tests/machines/README.md shows it: a WAV of the example
# program through the MZ-700's loader, and the program it dumps is the mzt
# file the sound was made from, byte for byte.
#   machine_run_test.sh MCCONV MACHINE_RUN LOADER_DIR EXAMPLE
set -euo pipefail
mcconv=$1 machine_run=$2 loaders=$3 example=$4
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$mcconv" convert --to mzt -o "$dir/hello.mzt" "$example"
"$mcconv" convert --to wav -o "$dir/hello.wav" "$dir/hello.mzt"
mkdir "$dir/out"
"$machine_run" --dump "$dir/out" mz700 "$loaders/mz700-1z013a-late.rom" "$dir/hello.wav" >"$dir/said.txt"
cat "$dir/said.txt"
grep -q '^program 1 at [0-9.]* s: loaded; header copy 1, data copy 1, second copies differ in 0 and -1 bytes' "$dir/said.txt"
grep -q '^read point: 35[67]\.[0-9] to 366\.[0-9] us after the rising edge' "$dir/said.txt"
cmp "$dir/hello.mzt" "$dir/out/program-1.mzt"
# A tape with no program in it: nothing loads, and the status says so.
# (8 kHz, which the Japanese MZ-700's monitor does not read: a warning, status 2)
"$mcconv" convert --to wav --rate 8000 -o "$dir/cut.wav" "$dir/hello.mzt" || [ $? = 2 ]
head -c 20000 "$dir/cut.wav" >"$dir/short.wav"
status=0
"$machine_run" mz700 "$loaders/mz700-1z013a-late.rom" "$dir/short.wav" >"$dir/none.txt" || status=$?
cat "$dir/none.txt"
[ "$status" = 3 ]
! grep -q '^program' "$dir/none.txt"
echo "machine_run: loads and dumps the example; a tape of no program loads nothing"
