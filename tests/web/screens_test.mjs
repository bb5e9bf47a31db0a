// The page on every screen, in Debian's Chromium: a whole game by touch alone on a phone; two
// tabs that each score and lose nothing; the lines under the game whole at every size, before
// and after shrinking; a start that fails shown in the page; the page started again with the
// server stopped, and a new version served taking over; a #replay= link made from a
// vorlix-headless run watched to its end in a fresh profile, to the runner's final picture.
// Every wait is for the page's state, never for a length of time.

import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

import { Browser } from './cdp.mjs';
import { readPng } from './png.mjs';
import { Checks, pageTestSettings, playRoundTheFirstBox } from './checks.mjs';
import { serve } from './serve.mjs';

const { webDir, headless } = pageTestSettings('screens');
const checks = new Checks('screens');
const check = (ok, what) => checks.check(ok, what);

const state = (page) => page.evaluate('Module.vorlixTest.state()');
const hook = 'typeof Module !== "undefined" && Module.vorlixTest && Module.vorlixFiles.ready';
const atPrompt = `${hook} && Module.vorlixTest.state().waitingFor === 'key'`;
// VORLIX_PARTS=phone,tabs runs only those parts.
const part = (name) => !process.env.VORLIX_PARTS || process.env.VORLIX_PARTS.split(',').includes(name);
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'vorlix-screens-'));

const server = await serve(webDir);
try {
  // ---------------------------------------------------------------- a phone, by touch alone
  if (part('phone')) {
    const browser = await Browser.launch();
    try {
      const page = await browser.newPage();
      await page.emulatePhone(390, 844, 3);
      await page.goto(`${server.url}/vorlix.html`);
      await page.waitFor(atPrompt, 'the sign-in');
      check(await page.evaluate(`getComputedStyle(document.getElementById('pad')).display === 'none'`),
            'no touch controls before the page is touched');
      const names = new Set();
      const look = async () => (await page.controlNames()).forEach((n) => names.add(n));
      await page.touch(200, 100);  // the page is touched: its controls show
      // The initials through the field, so the phone's keyboard comes up; a wrong length gets
      // the game's beep and the question again.
      await page.tap('#initials');
      await look();
      check(await page.evaluate(`document.activeElement.id === 'initials'`), 'a tap on the field focuses it');
      const tones = (await state(page)).tones;
      await page.send('Input.insertText', { text: 'ab' });
      await page.press('Enter');
      await page.waitFor(`Module.vorlixTest.state().tones > ${tones}`, 'the beep for two characters');
      await page.tap('#initials');
      await page.send('Input.insertText', { text: 'abc' });
      await page.press('Enter');
      await page.waitFor(`Module.vorlixTest.state().game.highScores.some((r) => r.initials === 'ABC')`,
                         'the sign-in as ABC');
      await page.waitFor(`document.body.dataset.controls === '1'`, 'the menu\'s buttons');
      await look();
      await page.tap('#keys [data-text="p"]');
      await page.waitFor(`document.body.dataset.controls === '2'`, 'the controls of play');
      await look();
      // A tap on the picture starts the board, a swipe steers, the pad steers.
      const box = await page.evaluate(`(() => { const r = document.getElementById('screen').getBoundingClientRect();
                                         return [r.x, r.y, r.width, r.height]; })()`);
      check(box[2] >= 389 && Math.abs(box[2] * 3 - box[3] * 4) < 4,
            `the picture takes the phone's width at 4:3 (${box})`);
      const centre = [box[0] + box[2] / 2, box[1] + box[3] / 2];
      let swiped = false;
      await playRoundTheFirstBox(page, async (direction) => {
        if (!swiped) {
          swiped = true;
          await page.touch(centre[0], centre[1], centre[0] + 80, centre[1]);  // a swipe right
          return;
        }
        await page.tap(`#pad [aria-label="${direction}"]`);
      }, () => page.touch(centre[0], centre[1]));
      const table = (await state(page)).game.highScores;
      check(table.some((r) => r.initials === 'ABC' && r.score >= 50),
            `the touch game's result is in the table (${JSON.stringify(table.slice(0, 2))})`);
      const needed = ['Up', 'Down', 'Left', 'Right', 'Gap', 'Play', 'Quit', 'New player', 'Instructions',
                      'Initials', 'Pause', 'Sound', 'Fullscreen', 'Replays'];
      const missing = needed.filter((n) => !names.has(n));
      check(missing.length === 0, `every control has its accessible name (missing ${missing})`);
      check(page.errors.length === 0, `no page errors on the phone (${page.errors.join('; ')})`);
    } finally {
      await browser.close();
    }
  }

  // ---------------------------------------------------------------- two tabs, one folder
  if (part('tabs')) {
    const browser = await Browser.launch();
    try {
      const tabs = [await browser.newPage(), await browser.newPage()];
      for (const [i, tab] of tabs.entries()) {
        await tab.send('Emulation.setFocusEmulationEnabled', { enabled: true });
        await tab.goto(`${server.url}/vorlix.html`);
        await tab.waitFor(atPrompt, `tab ${i + 1}'s sign-in`);
      }
      // Both sign in before either game ends, then play at once.
      for (const [i, tab] of tabs.entries()) {
        await tab.type(i === 0 ? 'aaa' : 'bbb');
        await tab.press('Enter');
        await tab.waitFor(`Module.vorlixTest.state().game.highScores.some((r) => r.initials === '${i === 0 ? 'AAA' : 'BBB'}')`,
                          `tab ${i + 1} signed in`);
        await tab.press('p');
      }
      const keys = { Right: 'ArrowRight', Down: 'ArrowDown', Left: 'ArrowLeft', Up: 'ArrowUp' };
      await Promise.all(tabs.map((tab) => playRoundTheFirstBox(tab, (d) => tab.press(keys[d]), () => tab.press('x'))));
      await Promise.all(tabs.map((tab) => tab.waitFor('Module.vorlixFiles.writing === 0', 'the files to be stored')));
      if (process.env.VORLIX_DEBUG) {
        console.error(await tabs[0].evaluate(`new Promise(r => Module.vorlixFiles.transact('readonly', s => { s.getAllKeys().onsuccess = e => r(JSON.stringify(e.target.result)); }, () => {}))`));
        console.error(await tabs[0].evaluate('JSON.stringify(FS.readdir("/vorlix/replays"))'), await tabs[1].evaluate('JSON.stringify(FS.readdir("/vorlix/replays"))'));
      }
      await tabs[0].reload();
      await tabs[0].waitFor(atPrompt, 'the sign-in after a reload');
      await tabs[0].type('ccc');
      await tabs[0].press('Enter');
      await tabs[0].waitFor(`Module.vorlixTest.state().game.highScores.some((r) => r.initials === 'CCC')`,
                            'the sign-in after a reload');
      const rows = (await state(tabs[0])).game.highScores.filter((r) => r.score > 0).map((r) => r.initials).sort();
      check(JSON.stringify(rows) === '["AAA","BBB"]', `both tabs' results are in the table (${rows})`);
      const kept = await tabs[0].evaluate('FS.readdir("/vorlix/replays").filter((n) => n.endsWith("-high.replay"))');
      check(kept.length === 2, `both personal-high replays are kept (${kept})`);
      const errors = tabs.flatMap((t) => t.errors);
      check(errors.length === 0, `no page errors in the tabs (${errors.join('; ')})`);
    } finally {
      await browser.close();
    }
  }

  // ---------------------------------------------------------------- the lines under the game
  if (part('lines')) {
    const browser = await Browser.launch();
    try {
      const page = await browser.newPage();
      const sizes = [[1280, 1024, 1], [1280, 800, 1], [2560, 1440, 2], [844, 390, 3], [390, 844, 3],
                     [320, 480, 2]];
      await page.goto(`${server.url}/vorlix.html`);
      await page.waitFor(atPrompt, 'the sign-in');
      await page.evaluate(`Module.vorlixPage.note('The game has ended. Reload the page to play again.')`);
      // Growing, then shrinking from the largest: each box whole and inside the page.
      for (const [width, height, ratio] of [...sizes, ...[...sizes].reverse()]) {
        await page.send('Emulation.setDeviceMetricsOverride',
                        { width, height, deviceScaleFactor: ratio, mobile: false });
        const seen = await page.waitFor(`(() => {
          const inside = (id) => { const e = document.getElementById(id); const r = e.getBoundingClientRect();
            return r.height > 0 && r.top >= 0 && r.left >= 0 && r.bottom <= innerHeight + 0.5 &&
                   r.right <= innerWidth + 0.5 && e.scrollWidth <= e.clientWidth && e.scrollHeight <= e.clientHeight + 1; };
          const c = document.getElementById('screen').getBoundingClientRect();
          const help = document.getElementById('help').getBoundingClientRect();
          return innerWidth === ${width} && inside('help') && inside('message') && c.bottom <= help.top + 0.5 &&
                 c.width > 0 ? [innerWidth, innerHeight, Math.round(c.width), Math.round(c.height)] : null;
        })()`, `the lines whole at ${width}x${height}`, 5000).catch(() => null);
        check(seen !== null, `the help and message lines whole and inside the page at ${width}x${height} (${seen})`);
      }
    } finally {
      await browser.close();
    }
  }

  // ---------------------------------------------------------------- a start that fails
  if (part('failed-start')) {
    const broken = await serve(webDir, { missing: ['vorlix.wasm'] });
    const browser = await Browser.launch();
    try {
      const page = await browser.newPage();
      await page.goto(`${broken.url}/vorlix.html`);
      const told = await page.waitFor(`(e => e && e.textContent)(document.getElementById('problem'))`,
                                      'the page to say why it cannot start', 20000).catch(() => '');
      check(/could not be loaded/.test(told) && /vorlix\.wasm/.test(told), `a missing part is told in the page (${told})`);
    } finally {
      await browser.close();
      await broken.close();
    }
  }

  // ---------------------------------------------------------------- offline, and a new version
  if (part('offline')) {
    const copy = path.join(scratch, 'site');
    fs.mkdirSync(copy);
    for (const name of fs.readdirSync(webDir)) {
      if (/\.(html|js|wasm|webmanifest|svg|png)$/.test(name)) {
        fs.copyFileSync(path.join(webDir, name), path.join(copy, name));
      }
    }
    let site = await serve(copy);
    const port = site.port;
    const browser = await Browser.launch();
    try {
      const page = await browser.newPage();
      await page.goto(`${site.url}/vorlix.html`);
      await page.waitFor(atPrompt, 'the first visit');
      await page.waitFor(`navigator.serviceWorker.controller !== null || ` +
                         `navigator.serviceWorker.ready.then((r) => !!r.active)`, 'the service worker');
      await site.close();
      await page.reload();
      await page.waitFor(atPrompt, 'the page with the server stopped', 20000).then(
          () => check(true, 'the page starts with the server stopped'),
          () => check(false, 'the page starts with the server stopped'));
      // A newly served version is the one the next visit gets.
      fs.writeFileSync(path.join(copy, 'vorlix.html'),
                       fs.readFileSync(path.join(copy, 'vorlix.html'), 'utf8').replace('<title>', '<title data-new="1">'));
      site = await serve(copy, { port });
      await page.reload();
      await page.waitFor(atPrompt, 'the next visit');
      check(await page.evaluate(`document.querySelector('title').dataset.new === '1'`),
            'the next visit gets the newly served page');
    } finally {
      await browser.close();
      await site.close();
    }
  }

  // ---------------------------------------------------------------- a replay link
  if (part('replay-link')) {
    const script = ['# options: --clock 09:30:15 --tick-ms 55 --model-byte 255', '0 scores -',
                    '500 text abc', '500 key Enter', '1000 key p', '4000 key Right', '5500 key Down',
                    '7000 key Left', '9000 key Up', '11000 png final.png', '11000 end', ''].join('\n');
    fs.mkdirSync(path.join(scratch, 'game'));
    fs.writeFileSync(path.join(scratch, 'run.replay'), script);
    execFileSync(headless, ['--dir', 'game', 'run.replay'], { cwd: scratch });
    const want = readPng(path.join(scratch, 'final.png'));
    const data = zlib.deflateRawSync(Buffer.from(script)).toString('base64url');
    const browser = await Browser.launch();
    try {
      const page = await browser.newPage();
      await page.goto(`${server.url}/vorlix.html#replay=${data}`);
      await page.waitFor('typeof Module !== "undefined" && Module.vorlixPage && Module.vorlixPage.ended',
                         'the replay to be watched to its end', 60000);
      const shown = await page.evaluate('Module.vorlixTest.picture()');
      const rgb = Buffer.from(shown.rgb, 'base64');
      check(shown.width === want.width && rgb.equals(want.rgb),
            `the watched replay ends on the runner's final picture (${shown.width} and ${want.width} wide)`);
      const ended = await page.evaluate(`[document.getElementById('note').textContent, document.getElementById('again').hidden]`);
      check(/replay has ended/.test(ended[0]) && !ended[1], `the page says the replay ended (${ended})`);
      check(await page.evaluate(`new Promise((r) => Module.vorlixFiles.transact('readonly',
              (s) => { s.count().onsuccess = (e) => r(e.target.result); }, () => {}))`) === 0,
            'watching keeps nothing in the player\'s folder');
      check(page.errors.length === 0, `no page errors watching (${page.errors.join('; ')})`);
    } finally {
      await browser.close();
    }
  }
} catch (error) {
  check(false, error.stack || String(error));
} finally {
  await server.close();
  fs.rmSync(scratch, { recursive: true, force: true });
}
checks.finish();
