#!/usr/bin/env bash
# Installing puts both programs, the desktop entry and the icon where a desktop looks for them.
set -u

fail() { echo "FAIL: $*"; exit 1; }

[ -n "${VORLIX_BIN:-}" ] && [ -x "$VORLIX_BIN" ] || { echo "SKIP: the windowed game is not built"; exit 0; }
build=$(dirname "$VORLIX_BIN")
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >"$prefix/install.log" 2>&1 || {
  cat "$prefix/install.log"
  fail "cmake --install failed"
}
for program in vorlix vorlix-headless; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is not installed"
done

entry="$prefix/share/applications/vorlix.desktop"
[ -f "$entry" ] || fail "no desktop entry"
grep -qx 'Type=Application' "$entry" || fail "the desktop entry is not an application"
grep -qx 'Exec=vorlix' "$entry" || fail "the desktop entry does not start vorlix"
grep -qx 'Icon=vorlix' "$entry" || fail "the desktop entry names no icon"
grep -Eq '^Categories=(.*;)?Game;' "$entry" || fail "the desktop entry is not in the Game category"

for size in 32 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/vorlix.png"
  [ -f "$icon" ] || fail "no ${size}x${size} icon"
  if command -v identify >/dev/null; then
    [ "$(identify -format '%wx%h' "$icon")" = "${size}x${size}" ] || fail "the ${size} icon has the wrong size"
    # The man in the middle, on a transparent square.
    centre=$(convert "$icon" -format "%[pixel:p{$((size / 2)),$((size / 2))}]" info:)
    corner=$(convert "$icon" -format '%[fx:p{0,0}.a]' info:)
    [ "$corner" = "0" ] || fail "the ${size} icon's corner is not transparent"
    case "$centre" in *none* | *"rgba(0,0,0,0)"*) fail "the ${size} icon has no man in it ($centre)" ;; esac
  fi
done
echo "PASS"
