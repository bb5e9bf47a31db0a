#!/usr/bin/env bash
# How the windowed game starts and stops: --help, --version and a bad command line answer with
# no display and touch nothing; without a display the game says why and exits 1; SIGTERM, SIGINT
# and SIGHUP end it at once with exit 0, at the sign-in and at the menu, where it sleeps, and
# the run's replay ends where it stopped; without a sound device the game says so in one line.
set -u

fail() { echo "FAIL: $*"; exit 1; }

[ -n "${VORLIX_BIN:-}" ] && [ -x "$VORLIX_BIN" ] || { echo "SKIP: the windowed game is not built"; exit 77; }
command -v Xvfb >/dev/null || fail "Xvfb is missing (make deps installs it)"
command -v xdotool >/dev/null || fail "xdotool is missing (make deps installs it)"

source "$(dirname "$0")/display.bash"
# The system's own libraries keep memory until the process ends; leaks are the unit tests' job.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
export SDL_AUDIODRIVER=dummy
use_scratch_home

# ---------------------------------------------------------------- the command line
nodisplay() { (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 "$VORLIX_BIN" "$@" \
  >"$work/out" 2>"$work/err"); }
nodisplay --help
status=$?
[ "$status" -eq 0 ] || fail "--help exited $status: $(cat "$work/err")"
grep -q -- '--volume N' "$work/out" || fail "--help does not list the options: $(cat "$work/out")"
[ ! -s "$work/err" ] || fail "--help wrote to stderr: $(cat "$work/err")"
nodisplay --version
status=$?
[ "$status" -eq 0 ] && grep -Eqx 'vorlix [0-9]+\.[0-9]+\.[0-9]+' "$work/out" ||
  fail "--version exited $status with \"$(cat "$work/out")\""
for bad in "--volume 300" "--window big" "--frobnicate" "extra"; do
  # shellcheck disable=SC2086
  nodisplay $bad
  status=$?
  [ "$status" -eq 2 ] || fail "\"$bad\" exited $status, not 2"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "\"$bad\": not one line on stderr: $(cat "$work/err")"
  [ ! -s "$work/out" ] || fail "\"$bad\" wrote to stdout"
done
[ -z "$(ls -A "$HOME")" ] || fail "the command line alone made files: $(find "$HOME")"

# ---------------------------------------------------------------- no display
nodisplay
status=$?
[ "$status" -eq 1 ] || fail "without a display the game exited $status, not 1: $(cat "$work/err")"
[ "$(wc -l <"$work/err")" -eq 1 ] || fail "not one line on stderr: $(cat "$work/err")"
grep -Eq '^vorlix: cannot open a window: .+' "$work/err" || fail "wrong message: $(cat "$work/err")"
[ ! -e "$HOME/.local/share/vorlix/VORLIX.HS" ] || fail "a game without a window touched the high-score file"
[ ! -e "$work/VORLIX.HS" ] || fail "a game without a window wrote in the folder it ran in"

# ---------------------------------------------------------------- a settings file not read
# A named pipe nobody writes into, a link to an endless device and a huge sparse file in the
# settings' place hold nothing up: each is named on stderr with the reason, not read, and the
# game goes on to open its window.
conf="$HOME/.config/vorlix/vorlix.conf"
mkdir -p "$(dirname "$conf")"
for kind in pipe device huge; do
  rm -f "$conf"
  case $kind in
    pipe) mkfifo "$conf"; why="not a plain file" ;;
    device) ln -s /dev/zero "$conf"; why="not a plain file" ;;
    huge) truncate -s 300M "$conf"; why="larger than 1 MiB" ;;
  esac
  nodisplay
  status=$?
  [ "$status" -eq 1 ] || fail "with a $kind as the settings the game exited $status, not 1: $(head -c 300 "$work/err")"
  [ "$(head -1 "$work/err")" = "vorlix: $conf: $why (ignored)" ] ||
    fail "with a $kind as the settings: $(head -c 300 "$work/err")"
  grep -Eq '^vorlix: cannot open a window: .+' "$work/err" || fail "a $kind: $(head -c 300 "$work/err")"
done
# A server the settings name that is no table's address is quoted as a bad line is, escaped.
printf 'server = ftp://\033[2J\n' >"$conf"
nodisplay --submit "$work/none.replay"
status=$?
[ "$status" -eq 1 ] || fail "--submit to no table exited $status, not 1: $(cat "$work/err")"
[ "$(head -1 "$work/err")" = 'vorlix: the settings'"'"' server "ftp://\x1B[2J": the shared table'"'"'s address must start with http:// or https:// (ignored)' ] ||
  fail "the settings' server is not quoted escaped: $(head -1 "$work/err" | od -c | head -3)"
rm -f "$conf"

# ---------------------------------------------------------------- signals
start_display 1024x768 || skip_without_display

for signal in TERM INT HUP; do
  for where in sign-in menu; do
    mkdir "$work/$signal-$where"
    (cd "$work/$signal-$where" && exec "$VORLIX_BIN" --dir . >"$work/$signal.log" 2>&1) &
    game_pid=$!
    window=$(timeout 20 xdotool search --sync --pid "$game_pid" | head -1)
    [ -n "$window" ] || fail "no window before SIG$signal"
    sleep 0.5
    if [ "$where" = menu ]; then
      xdotool type --window "$window" --delay 50 abc
      xdotool key --window "$window" Return
    else
      xdotool type --window "$window" --delay 50 ab
    fi
    sleep 1.5
    kill -"$signal" "$game_pid"
    await_game_exit 50
    [ -n "$status" ] || fail "SIG$signal did not end the game at the $where within 5 s"
    game_pid=""
    [ "$status" -eq 0 ] || fail "after SIG$signal the game exited $status: $(cat "$work/$signal.log")"
    last=$(tail -1 "$work/$signal-$where"/replays/*.replay 2>/dev/null)
    [[ "$last" =~ ^[0-9]+\ end$ ]] || fail "after SIG$signal the replay ends with \"$last\", not an end"
  done
done

# ---------------------------------------------------------------- no sound device
mkdir "$work/silent"
(cd "$work/silent" && SDL_AUDIODRIVER=alsa AUDIODEV=hw:99 exec "$VORLIX_BIN" --dir . \
  >"$work/silent.log" 2>&1) &
game_pid=$!
window=$(timeout 20 xdotool search --sync --pid "$game_pid" | head -1)
[ -n "$window" ] || fail "no window without a sound device"
sleep 0.5
xdotool type --window "$window" --delay 50 abc
xdotool key --window "$window" Return
sleep 1
xdotool key --window "$window" x  # a key the menu beeps at
sleep 1.5
xdotool key --window "$window" q
await_game_exit 50
[ -n "$status" ] || fail "the game without sound did not quit"
game_pid=""
[ "$status" -eq 0 ] || fail "without sound the game exited $status: $(cat "$work/silent.log")"
[ "$(wc -l <"$work/silent.log")" -eq 1 ] && grep -q '^vorlix: no sound device (.*): the game plays silently$' "$work/silent.log" ||
  fail "without a sound device the terminal shows: $(cat "$work/silent.log")"
echo "PASS"
