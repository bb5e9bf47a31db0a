#!/usr/bin/env python3
"""Holds what a sound card played against the tones the game put on its timeline.

    tone_timing.py RECORDING.raw STATE.json

RECORDING is 48 kHz mono signed 16-bit samples (what a null sink's monitor heard); STATE.json
is the runner's snapshot of the same run, whose "sounds" list every tone with its start and
length. Each tone is found in the recording in order, by its frequency; it is late by how much
later it starts than the earliest of all (the card's own delay), and shortened when it sounds
more than 2 ms and half a period less than its length (a tone not found at all counts too). Prints the tones, the
worst lateness and the number shortened."""

import array
import json
import sys

RATE = 48000
LOUD = 200  # of 32767: quieter samples are silence (the fades' ends)
QUIET_RUN = 48  # a millisecond of silence ends a sound


def sounds(samples):
    """The sounds in the recording: (first sample, samples, frequency), each a run of half
    periods of one length (a change of frequency starts the next)."""
    found = []
    start = None
    last_loud = 0
    last_sign = 0
    crossings = []

    def close(end):
        if start is None:
            return
        halves = [b - a for a, b in zip(crossings, crossings[1:])]
        first = start
        i = 0
        while i < len(halves):
            j = i
            while j + 1 < len(halves) and abs(halves[j + 1] - halves[i]) <= max(2, halves[i] * 0.2):
                j += 1
            # A tone ends where the half periods change for good, or with the sound.
            run = sorted(halves[i:j + 1])
            half = run[len(run) // 2]
            stop = crossings[j + 1] if j + 1 < len(halves) else end
            if j - i >= 2 or stop - first > 2 * half:
                found.append((first, stop - first, RATE / (2.0 * half)))
            first = stop
            i = j + 1
        if not halves:
            found.append((start, end - start, 0.0))

    for n, s in enumerate(samples):
        sign = 1 if s > LOUD else -1 if s < -LOUD else 0
        if sign == 0:
            if start is not None and n - last_loud > QUIET_RUN:
                close(last_loud + 1)
                start = None
            continue
        if start is None:
            start, crossings, last_sign = n, [], sign
        elif sign != last_sign:
            crossings.append(n)
            last_sign = sign
        last_loud = n
    close(last_loud + 1)
    return found


def main():
    samples = array.array("h")
    with open(sys.argv[1], "rb") as f:
        samples.frombytes(f.read())
    tones = []
    for t in json.load(open(sys.argv[2]))["sounds"]:
        if t["frequency"] <= 0 or t["durationMs"] <= 0:
            continue
        # Back to back at one frequency, the synthesis runs them on as one tone.
        if tones and tones[-1][2] == t["frequency"] and abs(tones[-1][0] + tones[-1][1] - t["startMs"]) < 1e-6:
            tones[-1][1] += t["durationMs"]
        else:
            tones.append([t["startMs"], t["durationMs"], t["frequency"]])
    heard = sounds(samples)
    matched = []
    k = 0
    for start_ms, length_ms, frequency in tones:
        hit = None
        for i in range(k, min(k + 6, len(heard))):
            if abs(heard[i][2] - frequency) <= frequency * 0.06 + 2:
                hit = i
                break
        matched.append((start_ms, length_ms, frequency, None if hit is None else heard[hit]))
        if hit is not None:
            k = hit + 1
    offsets = [h[0] * 1000.0 / RATE - s for s, _, _, h in matched if h is not None]
    if not offsets:
        print("tone timing: no tone heard in the recording")
        return 1
    delay = min(offsets)
    worst = 0.0
    worst_at = None
    shortened = []
    for start_ms, length_ms, frequency, h in matched:
        if h is None:
            shortened.append((start_ms, frequency, "not heard"))
            continue
        late = h[0] * 1000.0 / RATE - start_ms - delay
        if late > worst:
            worst, worst_at = late, (start_ms, frequency)
        # A tone's ends are found at its wave's crossings: half a period is the measure's own.
        if h[1] * 1000.0 / RATE < length_ms - 2 - 500.0 / frequency:
            shortened.append((start_ms, frequency, "%.1f of %.1f ms" % (h[1] * 1000.0 / RATE, length_ms)))
    print("tones the game put on the timeline: %d (%d heard)" %
          (len(tones), sum(1 for m in matched if m[3] is not None)))
    where = " (%d Hz at %.0f ms)" % (worst_at[1], worst_at[0]) if worst_at else ""
    print("worst lateness of a tone: %.1f ms%s, beyond the card's own delay" % (worst, where))
    print("tones shortened or not heard: %d (goal: 0)" % len(shortened))
    for start_ms, frequency, what in shortened[:10]:
        print("  %d Hz at %.0f ms: %s" % (frequency, start_ms, what))
    return 0


if __name__ == "__main__":
    sys.exit(main())
