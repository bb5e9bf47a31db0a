# Shared start of every scene: the expected files beside the scene, a scratch directory to run
# in (removed at the end) with an empty game directory for VORLIX.HS.
# Usage: source "$VORLIX_SOURCE_DIR/tests/scenes/scene_lib.bash" NAME
expected="$VORLIX_SOURCE_DIR/tests/scenes/$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir game
export PYTHONPATH="$VORLIX_SOURCE_DIR/tests/scenes${PYTHONPATH:+:$PYTHONPATH}"

# Compares the PNGs of the run with the expected ones (or writes them afresh).
# Usage: compare_pictures NAME... (each NAME.png of the run against $expected/NAME.png)
compare_pictures() {
  local picture
  for picture in "$@"; do
    if [ -n "${VORLIX_UPDATE_EXPECTED:-}" ]; then cp "$picture.png" "$expected/$picture.png"; fi
    cmp "$picture.png" "$expected/$picture.png"
  done
}
