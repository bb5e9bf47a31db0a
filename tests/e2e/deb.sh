#!/usr/bin/env bash
# The Debian package: CPack makes it from the build, it unpacks into a scratch root with the game
# in usr/games, the game there answers --version, and lintian finds no error in it.
set -u

fail() { echo "FAIL: $*"; exit 1; }

[ -n "${VORLIX_BIN:-}" ] && [ -x "$VORLIX_BIN" ] || { echo "SKIP: the windowed game is not built"; exit 77; }
for tool in cpack dpkg-deb dpkg-shlibdeps lintian; do
  command -v "$tool" >/dev/null || fail "$tool is missing (make test installs it)"
done
build=$(dirname "$VORLIX_BIN")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log"
  fail "cpack failed"
}
deb=$(ls "$work"/out/vorlix_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || fail "cpack made no vorlix_*.deb"

info=$(dpkg-deb -f "$deb" Package Section Depends)
grep -qx 'Package: vorlix' <<<"$info" || fail "the package is not called vorlix: $info"
grep -qx 'Section: games' <<<"$info" || fail "the package is not in the games section"
grep -q 'libsdl2' <<<"$info" || fail "the package does not ask for SDL: $info"

root="$work/root"
dpkg-deb -x "$deb" "$root" || fail "the package does not unpack"
for file in usr/games/vorlix usr/games/vorlix-headless usr/share/applications/org.vorlix.vorlix.desktop \
  usr/share/icons/hicolor/48x48/apps/org.vorlix.vorlix.png usr/share/icons/hicolor/scalable/apps/org.vorlix.vorlix.svg \
  usr/share/man/man6/vorlix.6.gz usr/share/man/man6/vorlix-headless.6.gz \
  usr/share/doc/vorlix/copyright usr/share/doc/vorlix/changelog.gz; do
  [ -e "$root/$file" ] || fail "the package has no /$file"
done
ls "$root"/usr/share/metainfo/*.metainfo.xml >/dev/null 2>&1 || fail "the package has no metainfo"
stray=$(cd "$root" && find . -mindepth 1 -maxdepth 2 ! -path ./usr ! -path ./usr/games ! -path ./usr/share)
[ -z "$stray" ] || fail "the package installs outside usr/games and usr/share: $stray"

version=$(env -u DISPLAY ASAN_OPTIONS=detect_leaks=0 "$root/usr/games/vorlix" --version) ||
  fail "the unpacked vorlix --version failed"
[ "$version" = "vorlix $(dpkg-deb -f "$deb" Version)" ] ||
  fail "the unpacked game says \"$version\", the package $(dpkg-deb -f "$deb" Version)"

lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1
if grep -q '^E:' "$work/lintian.log"; then
  cat "$work/lintian.log"
  fail "lintian reports errors"
fi
echo "PASS"
