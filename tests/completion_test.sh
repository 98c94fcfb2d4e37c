#!/usr/bin/env bash
# The bash completion of mcconv: what it offers after each kind of word.
set -u
script=$1
source "$script"
status=0
expect() {  # expected-words... -- command line words (the last is completed)
  local expected=() words=()
  while [ "$1" != -- ]; do expected+=("$1"); shift; done
  shift
  words=("$@")
  COMP_WORDS=("${words[@]}")
  COMP_CWORD=$((${#words[@]} - 1))
  COMPREPLY=()
  _mcconv
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]:-}" | sort | tr '\n' '|')
  local want
  want=$(printf '%s\n' "${expected[@]:-}" | sort | tr '\n' '|')
  if [ "$got" != "$want" ]; then
    echo "after '${words[*]}': expected '${expected[*]:-}', got '${COMPREPLY[*]:-}'"
    status=1
  fi
}
cd "$(mktemp -d)"
mkdir folder && touch game.obj "my game.mzt" .hidden.obj
expect info -- mcconv in
expect convert -- mcconv co
expect obj p6 mzt bin wav lep l16 l50 hex -- mcconv convert --to ""
expect obj p6 mzt bin wav lep l16 l50 hex basic -- mcconv convert --from ""
expect obj p6 mzt wav lep l16 l50 hex -- mcconv list --from ""
expect list -- mcconv li
expect --hex -- mcconv list --hex
expect mzt p6 wav lep l16 l50 -- mcconv join --to ""
expect obj p6 mzt wav lep l16 l50 hex -- mcconv info --from ""
expect 44100 -- mcconv convert --to wav --rate 441
expect mz2000 mz2200 -- mcconv convert --to wav --machine mz2
expect --machine -- mcconv info --m
expect --fast -- mcconv join --fa
expect --json -- mcconv info --j
expect --all-records -- mcconv convert --al
expect folder -- mcconv convert -d f
expect game.obj -- mcconv convert --to mzt g
expect "my game.mzt" -- mcconv convert --to mzt my
expect folder game.obj "my game.mzt" -- mcconv info ""
expect .hidden.obj -- mcconv info .h
expect mzt -- mcconv convert --to=mz
expect mzt p6 wav lep l16 l50 -- mcconv join --to = ""
expect mzt -- mcconv convert --to = mz
expect -- mcconv convert --load ""
expect convert -- mcconv help con
exit $status
