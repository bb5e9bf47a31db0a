// What the page's tests share: the settings they need and the tally of their checks.

import fs from 'node:fs';

// The build folder of the page and a built vorlix-headless, from the environment.
export function pageTestSettings(name) {
  const webDir = process.env.VORLIX_WEB_DIR;
  const headless = process.env.VORLIX_HEADLESS;
  if (!webDir || !headless || !fs.existsSync(headless)) {
    console.error(`${name} test: set VORLIX_WEB_DIR and VORLIX_HEADLESS (a built vorlix-headless)`);
    process.exit(1);
  }
  return { webDir, headless };
}

// Counts the checks; a failed one is told at once.
export class Checks {
  constructor(name) {
    this.name = name;
    this.passed = 0;
    this.failed = 0;
  }

  check(ok, what) {
    if (ok) {
      this.passed++;
    } else {
      this.failed++;
      console.error(`FAILED: ${what}`);
    }
  }

  // The closing line, and the exit status.
  finish() {
    console.log(`${this.name}: ${this.passed} passed, ${this.failed} failed`);
    process.exit(this.failed === 0 ? 0 : 1);
  }
}
