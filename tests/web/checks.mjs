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

// Plays a game the way `steer` moves: round the top left box, then the seeker takes the men;
// each fresh board is started with `start`. Ends at the menu after the game.
export async function playRoundTheFirstBox(page, steer, start) {
  await page.waitFor(`(s => s.screenMode === 1 && s.waitingFor === 'key')(Module.vorlixTest.state())`,
                     'the first board');
  const first = (await page.evaluate('Module.vorlixTest.state()')).game;
  await steer('Right');
  await page.waitFor(`Module.vorlixTest.state().game.playerX > ${first.playerX}`, 'the man to move');
  await steer('Down');
  await page.waitFor(`Module.vorlixTest.state().game.playerY > ${first.boardTop}`, 'the man to turn down');
  await steer('Left');
  await page.waitFor(`(g => g.playerY >= ${first.boardTop + first.boxHeight} && ` +
                     `g.playerX < ${first.boardLeft + first.boxWidth})(Module.vorlixTest.state().game)`,
                     'the man to turn left');
  await steer('Up');
  await page.waitFor(`Module.vorlixTest.state().game.score >= 50`, 'the first box');
  await page.waitUntil(async () => {
    const s = await page.evaluate('Module.vorlixTest.state()');
    if (s.waitingFor === 'key' && s.screenMode === 1) {
      await start();
      await page.waitFor(`Module.vorlixTest.state().waitingFor !== 'key'`, 'the board to start');
    }
    return s.waitingFor === 'key' && s.screenMode === 0 && s.game.livesLeft < 0;
  }, 'the end of the game', 180000);
}
