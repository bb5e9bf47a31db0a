#!/usr/bin/env bash
# README, the manual page and `vorlix --help` say the same: every option, window shortcut,
# settings key and folder that --help names is in README and in vorlix(6).
set -u

fail() { echo "FAIL: $*"; exit 1; }

[ -n "${VORLIX_BIN:-}" ] && [ -x "$VORLIX_BIN" ] || { echo "SKIP: the windowed game is not built"; exit 77; }
src=${VORLIX_SOURCE_DIR:?}
help=$(env -u DISPLAY ASAN_OPTIONS=detect_leaks=0 "$VORLIX_BIN" --help) || fail "--help failed"
readme=$(cat "$src/README.md")
# The manual page as man shows it, hyphens and all.
manual=$(MANWIDTH=200 man -l "$src/data/man/vorlix.6" 2>/dev/null | sed 's/\x08.//g; s/‐/-/g')
[ -n "$manual" ] || fail "cannot read vorlix(6)"

words=$(grep -oE -- '--[a-z][a-z-]*|\bF1[0-2]\b|(Ctrl|Alt)\+[A-Za-z]+|integer-scaling|key\.[a-z]+|~/[.a-z/]+|[A-Z]+\.HS|vorlix\.conf|XDG_[A-Z_]+' <<<"$help" | sort -u)
[ "$(wc -l <<<"$words")" -ge 20 ] || fail "--help names too little: $words"
for word in $words; do
  grep -qiF -- "$word" <<<"$readme" || fail "README does not mention $word (from --help)"
  grep -qiF -- "$word" <<<"$manual" || fail "vorlix(6) does not mention $word (from --help)"
done
echo "PASS"
