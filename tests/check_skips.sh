#!/usr/bin/env bash
# After a CTest run with --output-junit JUNIT: fails when a check was skipped that
# skips-allowed.txt does not name, and says which, with the reason each gave. `make test`
# installs everything its checks need, so a skip there is a failure unless no machine here can
# run the check at all.
# Usage: check_skips.sh JUNIT
set -euo pipefail
junit=$1
allowed="$(dirname "$0")/skips-allowed.txt"
[ -s "$junit" ] || { echo "check_skips: no test results in $junit"; exit 1; }

# Each skipped check as "NAME<TAB>REASON", the reason its first line that starts with SKIP (or
# GoogleTest's skip message).
skipped=$(awk '
  /<testcase / {
    name = $0; sub(/.*<testcase name="/, "", name); sub(/".*/, "", name)
    notrun = ($0 ~ /status="notrun"/); reason = ""; out = 0
  }
  /<system-out>/ { out = 1 }
  notrun && out && reason == "" && /SKIP|Skipped/ { reason = $0; sub(/^[ \t]*(<system-out>)?/, "", reason) }
  /<\/testcase>/ { if (notrun) print name "\t" reason; notrun = 0 }
' "$junit")
bad=0
while IFS=$'\t' read -r name reason; do
  [ -n "$name" ] || continue
  if cut -d: -f1 "$allowed" | grep -qxF -- "$name"; then
    echo "skipped, as allowed: $name"
  else
    echo "FAIL: $name was skipped (${reason:-no reason given}); make test runs every check" \
      "but those in tests/skips-allowed.txt"
    bad=1
  fi
done <<<"$skipped"
exit $bad
