"""Checks of a scene's JSON snapshots against the expected ones kept beside the scene.

With VORLIX_UPDATE_EXPECTED set, the expected files are written afresh instead.
"""
import json
import os

# What the chase scenes compare: play, the figures, the gap, the extra point box and the sounds.
CHASE_FIELDS = ["timeMs", "ticks", "screenMode", "level", "livesLeft", "score", "lastLifeMark",
                "boxesLeft", "playerX", "playerY", "playerDirection", "seekerX", "seekerY",
                "seekerDirection", "gapSecondsLeft", "bonusRow", "bonusColumn", "bonusWaitLeft",
                "bonusLitLeft", "ledger", "soundMode", "sounds"]


class Snapshots:
    def __init__(self, expected, names, fields, listed=("sounds",)):
        self.failed = False
        self.snap = {}
        update = os.environ.get("VORLIX_UPDATE_EXPECTED")
        for name in names:
            with open(f"{name}.json") as f:
                got = json.load(f)
            self.snap[name] = got
            state = {k: got[k] for k in fields}
            path = f"{expected}/{name}.json"
            if update:
                with open(path, "w") as f:
                    f.write(self._dump(state, listed))
                continue
            with open(path) as f:
                want = json.load(f)
            for key in fields:
                if state[key] != want[key]:
                    print(f"{name}.{key}: {json.dumps(state[key])[:400]}\n"
                          f"  expected {json.dumps(want[key])[:400]}")
                    self.failed = True

    def __getitem__(self, name):
        return self.snap[name]

    @staticmethod
    def _dump(state, listed):
        # One field a line, and one item a line of the listed fields (sounds, text rows).
        lines = []
        for key, value in state.items():
            if key in listed and value:
                inner = ",\n".join("  " + json.dumps(t) for t in value)
                lines.append(f' "{key}": [\n{inner}\n ]')
            else:
                lines.append(f' "{key}": {json.dumps(value)}')
        return "{\n" + ",\n".join(lines) + "\n}\n"

    def check(self, what, ok):
        if not ok:
            print(f"not so: {what}")
            self.failed = True

    def exit_code(self):
        return 1 if self.failed else 0
