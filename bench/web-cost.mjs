// What the page costs: its weight on the wire, the time from navigation to its first picture
// on a fresh profile (locally and over an emulated 10 Mbit/s line with 40 ms latency), the
// script time Chromium spends per tick of play at 1280 x 960, what the page costs while it
// waits at the sign-in and while it plays against a minimal canvas page, and the soak's speed
// in wasm against the native build.
//
//   node bench/web-cost.mjs BUILD_WEB_DIR [NATIVE_SOAK]
//
// Chromium is Debian's (found on PATH, or VORLIX_CHROMIUM), headless, on a fresh profile.

import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import { Browser } from '../tests/web/cdp.mjs';
import { serve } from '../tests/web/serve.mjs';

// VORLIX_BENCH_ONLY=cpu leaves out the first pictures and the soak: the weight and the CPU
// figures (the sign-in and play) alone.
const webDir = path.resolve(process.argv[2] || 'build/web');
const nativeSoak = process.argv[3];
const cpuOnly = process.env.VORLIX_BENCH_ONLY === 'cpu';
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// The page's weight: everything a first visit loads, each gzipped as a web server sends it.
const parts = ['vorlix.html', 'vorlix.js', 'vorlix.wasm', 'vorlix.webmanifest', 'sw.js', 'vorlix.svg',
               'vorlix-192.png', 'vorlix-512.png'];
let weight = 0;
const each = [];
for (const name of parts) {
  const size = zlib.gzipSync(fs.readFileSync(path.join(webDir, name)), { level: 9 }).length;
  weight += size;
  each.push(`${name} ${(size / 1024).toFixed(1)}`);
}
console.log(`page weight (everything a first visit loads, gzipped): ${(weight / 1024).toFixed(1)} KB ` +
            `(target at most 130 KB): ${each.join(', ')}`);

// The CPU of all of Chromium's processes, in clock ticks (utime + stime of each).
const clockTicks = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }).trim());
function chromiumTicks(rootPid) {
  let total = 0;
  const children = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      children.set(Number(entry), { parent: Number(fields[1]), ticks: Number(fields[11]) + Number(fields[12]) });
    } catch {
      // gone meanwhile
    }
  }
  const wanted = new Set([rootPid]);
  let grew = true;
  while (grew) {
    grew = false;
    for (const [pid, info] of children) {
      if (!wanted.has(pid) && wanted.has(info.parent)) {
        wanted.add(pid);
        grew = true;
      }
    }
  }
  for (const pid of wanted) total += children.get(pid)?.ticks ?? 0;
  return total;
}
// Percent of one core that Chromium takes over `seconds`.
async function chromiumShare(browser, seconds) {
  const before = chromiumTicks(browser.child.pid);
  const start = process.hrtime.bigint();
  await sleep(seconds * 1000);
  const ticks = chromiumTicks(browser.child.pid) - before;
  const elapsed = Number(process.hrtime.bigint() - start) / 1e9;
  return (100 * ticks) / clockTicks / elapsed;
}

// The floor pages are served beside the game's files.
fs.copyFileSync(path.join(path.dirname(new URL(import.meta.url).pathname), 'canvas-floor.html'),
                path.join(webDir, 'canvas-floor.html'));
fs.writeFileSync(path.join(webDir, 'empty.html'),
                 '<!doctype html><html lang="en"><title>empty</title><body style="background:#000"></body></html>\n');
const server = await serve(webDir);
try {
  // First picture: a fresh browser and profile each time, so nothing is cached; `line` sets
  // the network up first.
  const firstPictures = async (line) => {
    const times = [];
    for (let run = 0; run < 5; run++) {
      const browser = await Browser.launch({ width: 1280, height: 1000 });
      try {
        const page = await browser.newPage();
        await line(page);
        await page.goto(`${server.url}/vorlix.html`);
        times.push(await page.waitFor(
            'typeof Module !== "undefined" && Module.vorlixPage && Module.vorlixPage.firstFrameAt',
            'the first picture'));
      } finally {
        await browser.close();
      }
    }
    return `median ${median(times).toFixed(0)} ms, worst ${Math.max(...times).toFixed(0)} ms of ${times.length}`;
  };
  const slowLine = async (page) => {
    await page.send('Network.enable');
    await page.send('Network.emulateNetworkConditions', { offline: false, latency: 40,
      downloadThroughput: 10e6 / 8, uploadThroughput: 10e6 / 8 });
  };
  if (!cpuOnly) {
    console.log(`first picture after navigation, fresh profile: ${await firstPictures(async () => {})} ` +
                `(target at most 150 ms)`);
    console.log(`first picture over 10 Mbit/s with 40 ms latency: ${await firstPictures(slowLine)} ` +
                `(target at most 600 ms)`);
  }

  // Waiting at the sign-in: the page sleeps until a key; all of Chromium's processes together.
  // Once as a first visit finds it, with no sound yet, and once after a key has started the
  // sound (a key of no use to the line: the card then has a quiet spell to rest in). Each
  // figure is the median of three fresh browsers.
  // Chromium's own start-up goes on for a second or two after a page has loaded, and the card
  // rests a quiet second after a key has started it: each share is taken over eight seconds
  // after three, and an empty page is measured the same way for the floor.
  const settle = 3000;
  const seconds = 8;
  const atSignIn = async (key) => {
    const browser = await Browser.launch({ width: 1280, height: 1000 });
    try {
      const page = await browser.newPage();
      await page.goto(`${server.url}/vorlix.html`);
      await page.waitFor('typeof Module !== "undefined" && Module.vorlixTest && Module.vorlixFiles.ready && ' +
                         'Module.vorlixTest.state().waitingFor === "key"', 'the sign-in');
      if (key) {
        await page.press(key);
        await page.waitFor('Module.vorlixTest.state().sound', 'the sound');
      }
      await sleep(settle);
      await page.send('Performance.enable', { timeDomain: 'threadTicks' });
      const script = async () => (await page.send('Performance.getMetrics')).metrics
          .find((m) => m.name === 'ScriptDuration').value;
      const before = await script();
      const share = await chromiumShare(browser, seconds);
      return { share, script: ((await script()) - before) * 1000 / seconds };
    } finally {
      await browser.close();
    }
  };
  // A page of the bench's own (the empty page, the canvas floor): its share once `ready` holds
  // and `settleMs` have passed.
  const plainShare = async (name, ready, settleMs, secs) => {
    const browser = await Browser.launch({ width: 1280, height: 1000 });
    try {
      const page = await browser.newPage();
      await page.goto(`${server.url}/${name}`);
      await page.waitFor(ready, name);
      await sleep(settleMs);
      return await chromiumShare(browser, secs);
    } finally {
      await browser.close();
    }
  };
  const emptyShare = () => plainShare('empty.html', 'document.readyState === "complete"', settle, seconds);
  for (const key of [null, 'ArrowUp']) {
    const runs = [];
    for (let run = 0; run < 3; run++) {
      runs.push(await atSignIn(key));
    }
    const shares = runs.map((r) => r.share);
    console.log(`waiting at the sign-in${key ? ' after a key' : ''}: Chromium ${median(shares).toFixed(2)} % of a ` +
                `core, median of ${shares.map((v) => v.toFixed(2)).join(', ')} (target at most 1 %), script ` +
                `${median(runs.map((r) => r.script)).toFixed(2)} ms a second`);
  }
  const empties = [await emptyShare(), await emptyShare(), await emptyShare()];
  console.log(`an empty page: Chromium ${median(empties).toFixed(2)} % of a core, median of ` +
              `${empties.map((v) => v.toFixed(2)).join(', ')}`);

  // Script time per tick while playing, with a 1280 x 960 canvas, then all of Chromium's
  // processes while the man runs round the board. The harness reads nothing from the page
  // while it measures, so the script time is the page's own.
  const play = async () => {
    const browser = await Browser.launch({ width: 1280, height: 1000 });
    try {
      const page = await browser.newPage();
      await page.send('Emulation.setDeviceMetricsOverride',
                      { width: 1280, height: 1000, deviceScaleFactor: 1, mobile: false });
      await page.goto(`${server.url}/vorlix.html`);
      await page.waitFor('typeof Module !== "undefined" && Module.vorlixTest && ' +
                         'Module.vorlixTest.state().waitingFor === "key"', 'the menu');
      await page.type('abc');
      await page.press('Enter');
      // The menu's choice once the menu waits for it: a key typed ahead of it is thrown away.
      await page.waitFor('(s => s.game.playerInitials === "ABC" && s.controls === 1 && ' +
                         's.waitingFor === "key")(Module.vorlixTest.state())', 'the sign-in');
      await page.press('p');
      await page.waitFor('(s => s.screenMode === 1 && s.waitingFor === "key")(Module.vorlixTest.state())',
                         'the board');
      const canvas = await page.evaluate('[Module.vorlixPage.canvas.width, Module.vorlixPage.canvas.height]');
      await page.send('Performance.enable', { timeDomain: 'threadTicks' });
      await page.press('ArrowDown');
      // A second of play first, so what is measured is play and not the compiler warming up.
      await sleep(1000);
      const metric = async () => {
        const { metrics } = await page.send('Performance.getMetrics');
        const get = (name) => metrics.find((m) => m.name === name)?.value ?? 0;
        return { script: get('ScriptDuration'), task: get('TaskDuration') };
      };
      const ticksBefore = (await page.evaluate('Module.vorlixTest.state()')).game.ticks;
      const before = await metric();
      // Four seconds of play, steering round the board now and then.
      for (const key of ['ArrowRight', 'ArrowDown', 'ArrowLeft', 'ArrowUp']) {
        await page.press(key);
        await sleep(1000);
      }
      const after = await metric();
      const s = await page.evaluate('Module.vorlixTest.state()');
      const ticks = Math.max(s.game.ticks - ticksBefore, 1);
      await page.press('ArrowRight');
      const share = await chromiumShare(browser, 6);
      return { canvas, ticks, script: (after.script - before.script) * 1000 / ticks,
               task: (after.task - before.task) * 1000 / ticks, share };
    } finally {
      await browser.close();
    }
  };
  const floorShare = () => plainShare('canvas-floor.html', 'window.floorReady', 1000, 6);
  // Fresh browsers differ by a percent of a core or more, and the machine drifts: the page and
  // the floor are measured in turns, five pairs, and each pair gives a ratio.
  const plays = [];
  const floors = [];
  for (let run = 0; run < 5; run++) {
    plays.push(await play());
    floors.push(await floorShare());
  }
  const { canvas } = plays[0];
  console.log(`playing at ${canvas[0]} x ${canvas[1]}: ${median(plays.map((p) => p.ticks))} ticks, script ` +
              `${median(plays.map((p) => p.script)).toFixed(3)} ms a tick (target at most 1 ms), all of the ` +
              `page's main-thread work ${median(plays.map((p) => p.task)).toFixed(3)} ms a tick`);
  const playing = median(plays.map((p) => p.share));
  const floor = median(floors);
  const ratios = plays.map((p, i) => p.share / floors[i]);
  console.log(`playing: Chromium ${playing.toFixed(2)} % of a core (${plays.map((p) => p.share.toFixed(2)).join(', ')}), ` +
              `the minimal canvas page ${floor.toFixed(2)} % (${floors.map((v) => v.toFixed(2)).join(', ')}): ` +
              `${median(ratios).toFixed(2)} times, the median of the pairs ` +
              `(${ratios.map((r) => r.toFixed(2)).join(', ')}; target at most 1)`);
} finally {
  await server.close();
}

// The soak in wasm under node against the native one.
const soakTicks = '200000';
const ticksPerSecond = (output) => Number(/\(([0-9.]+) ticks per second\)/.exec(output)?.[1] ?? 0);
const wasmSoak = path.join(webDir, 'bench', 'vorlix_soak.js');
if (!cpuOnly && fs.existsSync(wasmSoak)) {
  const wasm = ticksPerSecond(execFileSync('node', ['--no-experimental-fetch', wasmSoak, '--ticks', soakTicks],
                                           { encoding: 'utf8' }));
  let line = `soak, ${soakTicks} ticks: wasm under node ${wasm.toFixed(0)} ticks/s`;
  if (nativeSoak && fs.existsSync(nativeSoak)) {
    const native = ticksPerSecond(execFileSync(nativeSoak, ['--ticks', soakTicks], { encoding: 'utf8' }));
    line += `, native ${native.toFixed(0)} ticks/s (wasm at ${(100 * wasm / native).toFixed(0)} %)`;
  }
  console.log(line);
}
