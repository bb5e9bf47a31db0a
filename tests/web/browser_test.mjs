// The page in Debian's Chromium: the menu, the signed-in table, the instructions and the first
// board are the pictures vorlix-headless takes of the same keys, pixel for pixel, and the canvas
// shows them; keys move the man; the sound card rests when quiet and wakes for a tone; the Pause
// key, a hidden page and a lost focus stop the game's clock; the run's replay plays again in
// vorlix-headless to the same table, and the Replays list hands it over; a game's table and
// replay are there again after a reload; quitting ends the page cleanly. Every wait is for the
// game's state, read through the page's test hook, never for a length of time.

import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { Browser } from './cdp.mjs';
import { readPng } from './png.mjs';
import { Checks, pageTestSettings } from './checks.mjs';
import { serve } from './serve.mjs';

const { webDir, headless } = pageTestSettings('browser');
const checks = new Checks('browser');
const check = (ok, what) => checks.check(ok, what);

// The pictures of the same keys, from vorlix-headless.
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'vorlix-browser-'));
fs.mkdirSync(path.join(scratch, 'game'));
fs.writeFileSync(path.join(scratch, 'script.txt'), [
  '500 png menu.png', '1000 text abc', '1000 key Enter', '1500 png signed.png', '2000 key i',
  '4000 png instructions.png', '4500 key x', '6000 key x', '7500 key x', '9000 key x',
  '10500 png back.png', '11000 key p', '18000 png board.png', '18500 end', ''].join('\n'));
execFileSync(headless, ['--dir', 'game', 'script.txt'], { cwd: scratch });
const expected = {};
for (const name of ['menu', 'signed', 'instructions', 'back', 'board']) {
  expected[name] = readPng(path.join(scratch, `${name}.png`));
}

const state = (page) => page.evaluate('Module.vorlixTest.state()');
const picture = async (page) => {
  const shown = await page.evaluate('Module.vorlixTest.picture()');
  return { width: shown.width, height: shown.height, rgb: Buffer.from(shown.rgb, 'base64') };
};
const samePicture = (a, b) => a.width === b.width && a.height === b.height && a.rgb.equals(b.rgb);

// Waits until the page shows the picture; a picture still being drawn is looked at again.
async function expectPicture(page, name) {
  const want = expected[name];
  let last = null;
  try {
    await page.waitUntil(async () => {
      last = await picture(page);
      return samePicture(last, want);
    }, `the ${name} picture`, 20000);
    check(true, name);
  } catch {
    let differ = 0;
    for (let i = 0; last && i < Math.min(last.rgb.length, want.rgb.length); i += 3) {
      differ += last.rgb.compare(want.rgb, i, i + 3, i, i + 3) !== 0 ? 1 : 0;
    }
    check(false, `the ${name} picture differs from vorlix-headless's (${last?.width}x${last?.height}, ` +
                 `${differ} pixels)`);
    return;
  }
  // The canvas shows it: the middle of every screen pixel inside an area of one colour.
  const canvas = await page.evaluate(`(() => {
    const c = document.getElementById('screen');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height);
    let s = ''; for (let i = 0; i < d.data.length; i += 0x8000)
      s += String.fromCharCode.apply(null, d.data.subarray(i, i + 0x8000));
    return { width: c.width, height: c.height, rgba: btoa(s) };
  })()`);
  const rgba = Buffer.from(canvas.rgba, 'base64');
  let looked = 0;
  let wrong = 0;
  const at = (x, y) => (y * want.width + x) * 3;
  for (let y = 1; y < want.height - 1; y += 3) {
    for (let x = 1; x < want.width - 1; x += 3) {
      const colour = want.rgb.subarray(at(x, y), at(x, y) + 3);
      let plain = true;
      for (let dy = -1; dy <= 1 && plain; dy++) {
        for (let dx = -1; dx <= 1 && plain; dx++) {
          plain = want.rgb.compare(colour, 0, 3, at(x + dx, y + dy), at(x + dx, y + dy) + 3) === 0;
        }
      }
      if (!plain) {
        continue;
      }
      const cx = Math.floor((x + 0.5) * canvas.width / want.width);
      const cy = Math.floor((y + 0.5) * canvas.height / want.height);
      const c = (cy * canvas.width + cx) * 4;
      looked++;
      if (rgba[c] !== colour[0] || rgba[c + 1] !== colour[1] || rgba[c + 2] !== colour[2] ||
          rgba[c + 3] !== 255) {
        wrong++;
      }
    }
  }
  check(looked > 1000 && wrong === 0, `the canvas shows the ${name} picture (${wrong} of ${looked} wrong)`);
}

const server = await serve(webDir);
const browser = await Browser.launch({ width: 1280, height: 1024 });
try {
  const page = await browser.newPage();
  browser.lastPage = page;
  await page.goto(`${server.url}/vorlix.html`);
  const hook = 'typeof Module !== "undefined" && Module.vorlixTest';

  // The menu, the table after signing in and the first board.
  await page.waitFor(`${hook} && Module.vorlixTest.state().waitingFor === 'key'`, 'the menu');
  await expectPicture(page, 'menu');
  // Listening for a gamepad makes Chromium poll the pads 60 times a second: not at a typed line.
  check(!(await page.evaluate('!!Module.vorlixPage.padsHeard')), 'no pad is listened for at the sign-in');
  await page.type('abc');
  await page.press('Enter');
  await page.waitFor(`Module.vorlixTest.state().game.playerInitials === 'ABC'`, 'the sign-in');
  await expectPicture(page, 'signed');
  // The instructions, four pages, and the menu again.
  await page.press('i');
  await expectPicture(page, 'instructions');
  for (let more = 0; more < 4; more++) {
    await page.waitFor(`Module.vorlixTest.state().waitingFor === 'key'`, 'a page of the instructions');
    await page.press('x');
  }
  await expectPicture(page, 'back');
  // The keys started the sound; at the quiet menu the sound card rests.
  await page.waitFor(`Module.vorlixPage.audio.state === 'suspended'`, 'the sound card to rest');
  check(true, 'the sound card rests in a quiet spell');
  await page.press('p');
  await page.waitFor(`(s => s.screenMode === 1 && s.waitingFor === 'key')(Module.vorlixTest.state())`,
                     'the first board');
  await expectPicture(page, 'board');

  // Round the top left box: right, and each turn pressed early, held for the next crossing.
  const start = (await state(page)).game;
  await page.press('ArrowRight');
  await page.waitFor(`Module.vorlixTest.state().game.playerX > ${start.playerX}`, 'the man to move');
  check(true, 'a key moves the man');
  await page.press('ArrowDown');
  await page.waitFor(`Module.vorlixTest.state().game.playerY > ${start.boardTop}`, 'the man to turn down');
  await page.press('ArrowLeft');
  await page.waitFor(`(g => g.playerY >= ${start.boardTop + start.boxHeight} && g.playerX < ${start.boardLeft + start.boxWidth})` +
                     `(Module.vorlixTest.state().game)`, 'the man to turn left');
  await page.press('ArrowUp');
  await page.waitFor(`Module.vorlixTest.state().game.score >= 50`, 'the first box');
  await page.waitFor(`Module.vorlixTest.state().soundingSamples > 0`, 'the box to sound');
  check(true, 'the completed box scores and sounds');

  // The Pause key stops the game's clock; the key that plays on does not reach the game.
  await page.press('Pause');
  const paused = await state(page);
  check(paused.paused, 'the Pause key pauses');
  check(await page.evaluate('document.title') === 'VORLIX - paused', 'the title says paused');
  const wallAtPause = await page.evaluate('performance.now()');
  await page.waitFor(`performance.now() > ${wallAtPause + 400}`, 'real time to pass');
  const stillPaused = await state(page);
  check(stillPaused.nowMicros === paused.nowMicros && stillPaused.game.ticks === paused.game.ticks,
        'the game stands still while paused');
  await page.press('x');
  await page.waitFor(`!Module.vorlixTest.state().paused`, 'the game to play on');
  check((await state(page)).keysTaken === paused.keysTaken, 'the key that plays on is not the game\'s');
  // A hidden page, or one that lost the focus, pauses a game in play; the Pause button reads
  // "Play on" meanwhile and stays where it was.
  const pauseBox = await page.evaluate(`JSON.stringify(document.getElementById('pause').getBoundingClientRect())`);
  await page.evaluate(`window.dispatchEvent(new Event('blur'))`);
  const blurred = await page.evaluate(`[Module.vorlixTest.state().paused, document.getElementById('pause').textContent,
                                        JSON.stringify(document.getElementById('pause').getBoundingClientRect())]`);
  check(blurred[0] && blurred[1] === 'Play on' && JSON.parse(blurred[2]).x === JSON.parse(pauseBox).x,
        `losing the focus pauses, and the button reads Play on in its place (${blurred})`);
  await page.press('Pause');
  // A hidden page pauses a game in play.
  await page.evaluate(`Object.defineProperty(document, 'hidden', { value: true, configurable: true });
                       document.dispatchEvent(new Event('visibilitychange'))`);
  check((await state(page)).paused, 'a hidden page pauses');
  await page.evaluate(`Object.defineProperty(document, 'hidden', { value: false, configurable: true });
                       document.dispatchEvent(new Event('visibilitychange'))`);
  await page.press('Pause');
  check(!(await state(page)).paused, 'the Pause key plays on');

  // The seeker takes the men; the game ends with a personal high and the table is kept.
  const keptBefore = await page.evaluate('Module.vorlixFiles.kept');
  // Meanwhile the sound card rests in the quiet spells, and a tone of the game with no key
  // (a lost man, the fanfare) wakes it and sounds.
  let restedAt = null;  // the samples heard when the card was last seen resting, since a key
  let woken = false;
  const padsHeardInPlay = new Set();  // in play the page listens for a pad now and then
  // Each fresh board after a lost man waits for a key to start.
  await page.waitUntil(async () => {
    const s = await state(page);
    if (s.controls === 2) {
      padsHeardInPlay.add(await page.evaluate('!!Module.vorlixPage.padsHeard'));
    }
    if (await page.evaluate(`Module.vorlixPage.audio.state === 'suspended'`)) {
      restedAt = s.soundingSamples;
    } else if (restedAt !== null && s.soundingSamples > restedAt) {
      woken = true;
    }
    if (s.waitingFor === 'key' && s.screenMode === 1) {
      await page.press('x');
      restedAt = null;  // the key wakes the card itself
      await page.waitFor(`Module.vorlixTest.state().waitingFor !== 'key'`, 'the board to start');
    }
    return s.waitingFor === 'key' && s.screenMode === 0 && s.game.highScores[0].score >= 50;
  }, 'the end of the game', 180000);
  check(woken, 'a tone after a rest of the sound card wakes it and sounds');
  check(padsHeardInPlay.size === 2, 'in play the page listens for a pad one second in eight, not always');
  await page.waitFor(`Module.vorlixFiles.kept > ${keptBefore}`, 'the table to be kept');
  const table = (await state(page)).game.highScores[0];
  check(table.initials === 'ABC' && table.score >= 50, 'the game\'s result is in the table');

  // The run was written down as it went, beside the table: the game is in its replay as soon as
  // it is over, and the replay goes to the browser's storage. Played again by vorlix-headless it
  // leaves the same table, byte for byte.
  const replay = (await state(page)).replay;
  check(/^\/vorlix\/replays\/\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d(-high)?\.replay$/.test(replay),
        `the run is written down (${replay})`);
  const readReplay = `FS.readFile(${JSON.stringify(replay)}, { encoding: 'utf8' })`;
  await page.waitFor(`${readReplay}.includes('\\n# game 1 ended at ')`, 'the game in the replay');
  await page.waitFor('!Module.vorlixFiles.writing', 'the replay to be kept');
  const replayText = await page.evaluate(readReplay);
  const pageTable = Buffer.from(await page.evaluate(
      'btoa(String.fromCharCode.apply(null, FS.readFile("/vorlix/VORLIX.HS")))'), 'base64');
  fs.writeFileSync(path.join(scratch, 'page.replay'), replayText);
  fs.mkdirSync(path.join(scratch, 'again'));
  execFileSync(headless, ['--dir', 'again', 'page.replay'], { cwd: scratch });
  const headlessTable = fs.readFileSync(path.join(scratch, 'again', 'VORLIX.HS'));
  check(pageTable.length > 0 && headlessTable.equals(pageTable),
        `the replay played headless leaves the page's table (${headlessTable.length} and ` +
        `${pageTable.length} bytes)`);
  // The Replays list shows the run with its player and best score, and hands it over.
  await page.evaluate(`document.getElementById('replays-button').click()`);
  await page.waitFor(`document.querySelectorAll('#runs tr').length > 0`, 'the list of runs');
  const listed = await page.evaluate(`(async () => {
    const row = document.querySelector('#runs tr');
    const [watch, download, link] = row.querySelectorAll('a');
    await new Promise((resolve) => setTimeout(resolve, 100));
    return { cells: [...row.cells].slice(0, 3).map((c) => c.textContent), name: download.download,
             text: await (await fetch(download.href)).text(), link: link.href };
  })()`);
  check(replay.endsWith('/' + listed.name) && listed.text.startsWith(replayText) &&
            listed.cells[1] === 'ABC' && listed.cells[2].startsWith(String(table.score)) &&
            /#replay=[A-Za-z0-9_-]+$/.test(listed.link),
        `the Replays list gives the run, its player, its best and its link (${JSON.stringify(listed.cells)})`);
  await page.evaluate(`document.getElementById('replays').close()`);

  // After a reload the table is read from the browser again.
  await page.reload();
  await page.waitFor(`${hook} && Module.vorlixTest.state().waitingFor === 'key'`, 'the menu again');
  await page.type('xyz');
  await page.press('Enter');
  await page.waitFor(`Module.vorlixTest.state().game.highScores.some((r) => r.initials === 'XYZ')`,
                     'the second sign-in');
  const again = (await state(page)).game.highScores;
  check(again[0].initials === 'ABC' && again[0].score === table.score &&
            again[1].initials === 'XYZ',
        `the table is there after a reload (${JSON.stringify(again.slice(0, 2))})`);
  check(await page.evaluate(`FS.analyzePath(${JSON.stringify(replay)}).exists && ` +
                            `${readReplay}.startsWith(${JSON.stringify(replayText)})`) &&
        (await state(page)).replay !== replay,
        'the first run\'s replay is there after a reload, and the new run has its own');

  // A write to IndexedDB that fails is told under the game, not in its picture.
  const pictureBefore = await picture(page);
  await page.evaluate(`IDBObjectStore.prototype.put = function() {
                         throw new DOMException('the disk is full', 'QuotaExceededError'); };
                       FS.writeFile('/vorlix/VORLIX.HS', FS.readFile('/vorlix/VORLIX.HS'));
                       Module.vorlixFiles.keep("/vorlix/VORLIX.HS")`);
  await page.waitFor('Module.vorlixFiles.failures > 0', 'the failed write');
  const told = await page.evaluate('document.getElementById("note").textContent');
  check(/could not be kept/.test(told) && samePicture(await picture(page), pictureBefore),
        `a failed write is told beside the game (${told})`);

  // Quitting ends the program; the page says so beside the game.
  await page.press('q');
  await page.waitFor('Module.vorlixPage.ended', 'the program to end');
  check(await page.evaluate('Module.vorlixPage.status') === 0, 'quitting ends with status 0');
  check(/has ended/.test(await page.evaluate('document.getElementById("note").textContent')),
        'the page tells of the end');
  check(page.errors.length === 0, `no page errors (${page.errors.join('; ')})`);
} catch (error) {
  check(false, error.stack || String(error));
  if (process.env.VORLIX_DEBUG) console.error(JSON.stringify(await state(browser.lastPage).catch(() => null)));
} finally {
  await browser.close();
  await server.close();
  fs.rmSync(scratch, { recursive: true, force: true });
}
checks.finish();
