# A PulseAudio server of the player's own for the benchmarks, in the scratch folder $work, as a
# desktop starts one: a null sink called "floor" to play into, suspended when idle. Sets
# $pulse_pid and PULSE_SERVER (and SDL_AUDIODRIVER=pulseaudio); `fail` is the caller's.

pulse_pid=""
# start_pulse [SINK OPTIONS...]: the options go to the null sink (rate=48000, say). With
# PULSE_AWAKE=1 the sink never sleeps, so a recording of its monitor keeps every moment.
start_pulse() {
  local run="$work/pulse" suspend="--load=module-suspend-on-idle"
  [ "${PULSE_AWAKE:-0}" = 1 ] && suspend="--load=module-always-sink"
  rm -rf "$run"
  mkdir -m 700 -p "$run"
  HOME="$run" XDG_RUNTIME_DIR="$run" pulseaudio -n --daemonize=no --exit-idle-time=-1 \
    --use-pid-file=no --log-target=stderr \
    --load="module-null-sink sink_name=floor $*" \
    --load="module-native-protocol-unix auth-anonymous=1 socket=$run/native" \
    "$suspend" >"$work/pulse.log" 2>&1 &
  pulse_pid=$!
  for _ in $(seq 100); do
    [ -S "$run/native" ] && break
    sleep 0.05
  done
  [ -S "$run/native" ] || fail "PulseAudio did not start: $(cat "$work/pulse.log")"
  export PULSE_SERVER="unix:$run/native" SDL_AUDIODRIVER=pulseaudio
  unset SDL_DISKAUDIOFILE
  sleep 0.5
}
# Waits until the server's sink has gone to sleep again (5 s after its last stream ended), so
# that no program is charged for the one before it.
pulse_quiet() {
  [ -n "$pulse_pid" ] || return 0
  local deadline=$((SECONDS + 10))
  until pactl list short sinks 2>/dev/null | grep -q SUSPENDED; do
    [ $SECONDS -lt $deadline ] || return 0
    sleep 0.2
  done
}
stop_pulse() {
  [ -n "$pulse_pid" ] && kill "$pulse_pid" 2>/dev/null && wait "$pulse_pid" 2>/dev/null
  pulse_pid=""
  unset PULSE_SERVER
}
