// What the page costs: its weight on the wire, the time from navigation to its first picture
// on a fresh profile, the script time Chromium spends per tick of play at 1280 x 960, and the
// soak's speed in wasm against the native build.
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

const webDir = path.resolve(process.argv[2] || 'build/web');
const nativeSoak = process.argv[3];
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// The page's weight: html, js and wasm, each gzipped as a web server would send them.
let weight = 0;
for (const name of ['vorlix.html', 'vorlix.js', 'vorlix.wasm']) {
  weight += zlib.gzipSync(fs.readFileSync(path.join(webDir, name)), { level: 9 }).length;
}
console.log(`page weight (html + js + wasm, gzipped): ${(weight / 1024).toFixed(1)} KB ` +
            `(target at most 120 KB)`);

const server = await serve(webDir);
try {
  // First picture: a fresh browser and profile each time, so nothing is cached.
  const firsts = [];
  for (let run = 0; run < 5; run++) {
    const browser = await Browser.launch({ width: 1280, height: 1000 });
    try {
      const page = await browser.newPage();
      await page.goto(`${server.url}/vorlix.html`);
      firsts.push(await page.waitFor(
          'typeof Module !== "undefined" && Module.vorlixPage && Module.vorlixPage.firstFrameAt',
          'the first picture'));
    } finally {
      await browser.close();
    }
  }
  console.log(`first picture after navigation, fresh profile: median ${median(firsts).toFixed(0)} ms, ` +
              `worst ${Math.max(...firsts).toFixed(0)} ms of ${firsts.length} (target at most 150 ms)`);

  // Script time per tick while playing, with a 1280 x 960 canvas. The harness reads nothing
  // from the page while it measures, so the script time is the page's own.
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
    await page.waitFor('Module.vorlixTest.state().game.playerInitials === "ABC"', 'the sign-in');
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
    const ticks = s.game.ticks - ticksBefore;
    const perTick = (value) => ((value * 1000) / Math.max(ticks, 1)).toFixed(3);
    console.log(`playing at ${canvas[0]} x ${canvas[1]}: ${ticks} ticks, script ` +
                `${perTick(after.script - before.script)} ms a tick (target at most 1 ms), all of the ` +
                `page's main-thread work ${perTick(after.task - before.task)} ms a tick`);
  } finally {
    await browser.close();
  }
} finally {
  await server.close();
}

// The soak in wasm under node against the native one.
const soakTicks = '200000';
const ticksPerSecond = (output) => Number(/\(([0-9.]+) ticks per second\)/.exec(output)?.[1] ?? 0);
const wasmSoak = path.join(webDir, 'bench', 'vorlix_soak.js');
if (fs.existsSync(wasmSoak)) {
  const wasm = ticksPerSecond(execFileSync('node', ['--no-experimental-fetch', wasmSoak, '--ticks', soakTicks],
                                           { encoding: 'utf8' }));
  let line = `soak, ${soakTicks} ticks: wasm under node ${wasm.toFixed(0)} ticks/s`;
  if (nativeSoak && fs.existsSync(nativeSoak)) {
    const native = ticksPerSecond(execFileSync(nativeSoak, ['--ticks', soakTicks], { encoding: 'utf8' }));
    line += `, native ${native.toFixed(0)} ticks/s (wasm at ${(100 * wasm / native).toFixed(0)} %)`;
  }
  console.log(line);
}
