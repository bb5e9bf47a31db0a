// The page served by vorlix-server, in Debian's Chromium: a game played to its end in the page
// goes to the shared table with the page's own score, the line under the game tells its rank,
// the Shared table control lists it with the player marked, a run the table could not take is
// kept and sent at the next start, and a ?watch= link watches a run of the table. Every wait is
// for the page's state, never for a length of time.

import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { Browser } from './cdp.mjs';
import { Checks, playRoundTheFirstBox } from './checks.mjs';

const webDir = process.env.VORLIX_WEB_DIR;
const serverBin = process.env.VORLIX_SERVER;
if (!webDir) {
  console.error('table test: set VORLIX_WEB_DIR');
  process.exit(1);
}
if (!serverBin) {
  console.log('SKIP: no vorlix-server given (the server build is off)');
  process.exit(77);
}
if (!fs.existsSync(serverBin)) {
  console.error(`table test: ${serverBin} is not built`);
  process.exit(1);
}
const checks = new Checks('table');
const check = (ok, what) => checks.check(ok, what);

// vorlix-server on a free loopback port, its table in a scratch folder, serving the page.
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'vorlix-table-'));
const server = spawn(serverBin, ['--listen', '127.0.0.1:0', '--data', path.join(scratch, 'data'),
                                 '--web', webDir], { stdio: ['ignore', 'pipe', 'pipe'] });
let said = '';
const url = await new Promise((resolve, reject) => {
  const hear = (chunk) => {
    said += chunk;
    const port = /serving the table on 127\.0\.0\.1:(\d+)/.exec(said);
    if (port) {
      resolve(`http://127.0.0.1:${port[1]}`);
    }
  };
  server.stdout.on('data', hear);
  server.stderr.on('data', hear);
  server.on('exit', (code) => reject(new Error(`vorlix-server ended (${code}): ${said}`)));
});
const api = async (name) => (await fetch(`${url}/${name}`)).json();

const state = (page) => page.evaluate('Module.vorlixTest.state()');
const hook = 'typeof Module !== "undefined" && Module.vorlixTest && Module.vorlixFiles.ready';
const note = (page) => page.evaluate('document.getElementById("note").textContent');

// Signs in as ABC and plays one game to its end: the first box, then the seeker takes the men.
async function playGame(page) {
  await page.waitFor(`${hook} && Module.vorlixTest.state().waitingFor === 'key'`, 'the menu');
  await page.type('abc');
  await page.press('Enter');
  await page.waitFor(`(s => s.game.playerInitials === 'ABC' && s.waitingFor === 'key')(Module.vorlixTest.state())`,
                     'the sign-in');
  // The menu takes its key once the sign-in's sounds are over and the sound card rests.
  await page.waitFor(`Module.vorlixPage.audio.state === 'suspended'`, 'the sound card to rest');
  await page.press('p');
  await playRoundTheFirstBox(page, (direction) => page.press(`Arrow${direction}`), () => page.press('x'));
  return (await state(page)).game.highScores[0].score;
}

const browser = await Browser.launch({ width: 1280, height: 1024 });
try {
  const page = await browser.newPage();
  browser.lastPage = page;
  await page.goto(`${url}/vorlix.html`);
  const score = await playGame(page);

  // The game is on the table with the page's score, and the page told its rank under the game.
  await page.waitFor(`/^shared table: /.test(document.getElementById('note').textContent)`,
                     'the table\'s answer');
  const told = await note(page);
  const table = (await api('api/table')).table;
  check(table.length === 1 && table[0].initials === 'ABC' && table[0].score === score && table[0].game === 1,
        `the table lists the page's game with its score ${score} (${JSON.stringify(table)})`);
  check(told === 'shared table: rank 1', `the page tells the rank (${told})`);

  // The Shared table control lists the ten best, the player's own marked.
  await page.evaluate(`document.getElementById('table-button').click()`);
  await page.waitFor(`document.querySelectorAll('#table-rows tr').length > 0`, 'the shared table\'s list');
  const row = await page.evaluate(`(r => [r.className, [...r.cells].map((c) => c.textContent),
                                          r.querySelector('a').getAttribute('href')])(document.querySelector('#table-rows tr'))`);
  check(row[0] === 'own' && row[1][0] === '1' && row[1][1] === 'ABC (you)' && row[1][2] === String(score) &&
            row[2] === `?watch=${table[0].run}&game=1`,
        `the list shows the game, the player's own marked, with a link to watch it (${JSON.stringify(row)})`);
  await page.evaluate(`document.getElementById('table').close()`);

  // A run the table does not take now (the table busy) is kept, and sent once at the next
  // start: the page's own replay, its first game taken already, comes back as known.
  const replay = (await state(page)).replay;
  await page.evaluate(`(() => {
    const real = window.fetch;
    window.fetch = (what, how) => /api\\/runs$/.test(what) ? Promise.resolve(new Response('{"error": "busy"}', { status: 503 }))
                                                         : real(what, how);
    Module.vorlixTable.ended = {};
    Module.vorlixTable.written(${JSON.stringify(replay)});
  })()`);
  await page.waitFor(`/sent later/.test(document.getElementById('note').textContent)`, 'the refusal to be told');
  check(await page.evaluate(`JSON.parse(localStorage.getItem('vorlix-shared-table-unsent'))[${JSON.stringify(replay)}] !== undefined`),
        `a run not taken is kept (${await note(page)})`);
  await page.reload();
  await page.waitFor(`${hook} && localStorage.getItem('vorlix-shared-table-unsent') === null && ` +
                     `/^shared table: rank 1$/.test(document.getElementById('note').textContent)`,
                     'the kept run to be sent at the start');
  check(true, 'the kept run is sent at the next start and no longer kept');
  check((await api('api/table')).table.length === 1, 'the game sent again is on the table once');

  // A ?watch= link watches the table's run, as a #replay= link does.
  await page.goto(`${url}/vorlix.html?watch=${table[0].run}&game=1`);
  await page.waitFor(`typeof Module !== "undefined" && Module.vorlixTest && Module.vorlixTest.state().watching &&
                      Module.vorlixTest.state().frames > 0`, 'the run to be watched');
  check(true, 'a ?watch= link watches the run');
  check(page.errors.length === 0, `no page errors (${page.errors.join('; ')})`);
  await page.goto(`${url}/vorlix.html?watch=nosuchrun`);
  await page.waitFor(`/cannot be read/.test(document.getElementById('note').textContent)`, 'the missing run to be told');
  check(true, `a run the table does not have is told (${await note(page)})`);
} catch (error) {
  check(false, error.stack || String(error));
  if (process.env.VORLIX_DEBUG) console.error(browser.lastPage.errors, JSON.stringify(await state(browser.lastPage).catch(() => null)).slice(0, 300));
} finally {
  await browser.close();
  server.kill();
  fs.rmSync(scratch, { recursive: true, force: true });
}
checks.finish();
