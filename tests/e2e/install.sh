#!/usr/bin/env bash
# Installing puts both programs where Debian keeps games, and the desktop entry, the icons, the
# AppStream metainfo, the manual pages and the documents where a desktop and man look for them.
set -u

fail() { echo "FAIL: $*"; exit 1; }

[ -n "${VORLIX_BIN:-}" ] && [ -x "$VORLIX_BIN" ] || { echo "SKIP: the windowed game is not built"; exit 77; }
for tool in appstreamcli identify convert man; do
  command -v "$tool" >/dev/null || fail "$tool is missing (make test installs it)"
done
build=$(dirname "$VORLIX_BIN")
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >"$prefix/install.log" 2>&1 || {
  cat "$prefix/install.log"
  fail "cmake --install failed"
}
for program in vorlix vorlix-headless; do
  [ -x "$prefix/games/$program" ] || fail "games/$program is not installed"
  [ ! -e "$prefix/bin/$program" ] || fail "$program is in bin/ as well"
done

entry="$prefix/share/applications/org.vorlix.vorlix.desktop"
[ -f "$entry" ] || fail "no desktop entry"
grep -qx 'Type=Application' "$entry" || fail "the desktop entry is not an application"
grep -qx 'Exec=vorlix' "$entry" || fail "the desktop entry does not start vorlix"
grep -qx 'Icon=org.vorlix.vorlix' "$entry" || fail "the desktop entry names no icon"
grep -Eq '^Categories=(.*;)?Game;' "$entry" || fail "the desktop entry is not in the Game category"

for size in 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/org.vorlix.vorlix.png"
  [ -f "$icon" ] || fail "no ${size}x${size} icon"
  [ "$(identify -format '%wx%h' "$icon")" = "${size}x${size}" ] || fail "the ${size} icon has the wrong size"
  # The man in the middle, on a transparent square.
  centre=$(convert "$icon" -format "%[pixel:p{$((size / 2)),$((size / 2))}]" info:)
  corner=$(convert "$icon" -format '%[fx:p{0,0}.a]' info:)
  [ "$corner" = "0" ] || fail "the ${size} icon's corner is not transparent"
  case "$centre" in *none* | *"rgba(0,0,0,0)"*) fail "the ${size} icon has no man in it ($centre)" ;; esac
done
svg="$prefix/share/icons/hicolor/scalable/apps/org.vorlix.vorlix.svg"
[ -f "$svg" ] || fail "no scalable icon"
grep -q '<svg ' "$svg" && grep -q '<rect ' "$svg" || fail "the scalable icon draws nothing"

metainfo=$(ls "$prefix"/share/metainfo/*.metainfo.xml 2>/dev/null | head -1)
[ -n "$metainfo" ] || fail "no AppStream metainfo"
appstreamcli validate --no-net "$metainfo" >"$prefix/validate.log" 2>&1 || {
  cat "$prefix/validate.log"
  fail "appstreamcli does not accept the metainfo"
}
[ "$(basename "$metainfo")" = org.vorlix.vorlix.metainfo.xml ] || fail "the metainfo is $(basename "$metainfo")"
grep -q '<id>org.vorlix.vorlix</id>' "$metainfo" || fail "the metainfo's id is not org.vorlix.vorlix"
grep -q '<project_license>MIT</project_license>' "$metainfo" || fail "the metainfo does not say MIT"
grep -q '<launchable type="desktop-id">org.vorlix.vorlix.desktop</launchable>' "$metainfo" ||
  fail "the metainfo does not name the desktop entry"

for page in vorlix vorlix-headless; do
  file="$prefix/share/man/man6/$page.6.gz"
  [ -f "$file" ] || fail "no manual page $page(6)"
  text=$(MANWIDTH=80 man --warnings -l "$file" 2>"$prefix/man.log")
  [ ! -s "$prefix/man.log" ] || { cat "$prefix/man.log"; fail "$page(6) has mistakes"; }
  case "$text" in *--dir*) ;; *) fail "$page(6) does not describe --dir" ;; esac
done
for doc in copyright changelog.gz; do
  [ -f "$prefix/share/doc/vorlix/$doc" ] || fail "no share/doc/vorlix/$doc"
done
grep -qx 'License: MIT' "$prefix/share/doc/vorlix/copyright" || fail "the copyright file does not say MIT"
echo "PASS"
