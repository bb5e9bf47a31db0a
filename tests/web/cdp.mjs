// A small client of Chromium's DevTools protocol over a pipe: Debian's Chromium, headless, on
// a fresh profile, driven with no other package. Used by the browser test and the page's
// benchmark.

import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

// Chromium from the setting, else from PATH.
export function findChromium() {
  const named = process.env.VORLIX_CHROMIUM;
  if (named) {
    return named;
  }
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {
        // not here
      }
    }
  }
  throw new Error('no Chromium found: install Debian\'s chromium or set VORLIX_CHROMIUM');
}

export class Browser {
  static async launch({ width = 1280, height = 1024 } = {}) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vorlix-chromium-'));
    // This machine's network is closed: nothing of Chromium's own may try to reach out.
    const args = [
      '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--disable-default-apps', '--disable-extensions', '--mute-audio',
      `--user-data-dir=${profile}`, `--window-size=${width},${height}`,
      '--remote-debugging-pipe', 'about:blank',
    ];
    if (typeof process.getuid === 'function' && process.getuid() === 0) {
      args.push('--no-sandbox');  // Chromium's sandbox refuses to start as root
    }
    const child = spawn(findChromium(), args, { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
    const browser = new Browser(child, profile);
    await browser.send('Target.setDiscoverTargets', { discover: true });
    return browser;
  }

  constructor(child, profile) {
    this.child = child;
    this.profile = profile;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    this.stderr = '';
    child.stderr.on('data', (data) => { this.stderr = (this.stderr + data).slice(-20000); });
    let buffered = '';
    child.stdio[4].on('data', (data) => {
      buffered += data.toString('utf8');
      let end;
      while ((end = buffered.indexOf('\0')) >= 0) {
        const message = JSON.parse(buffered.slice(0, end));
        buffered = buffered.slice(end + 1);
        this.dispatch(message);
      }
    });
    this.exited = new Promise((resolve) => child.on('exit', resolve));
    child.on('exit', () => {
      for (const { reject } of this.pending.values()) {
        reject(new Error(`Chromium ended:\n${this.stderr}`));
      }
      this.pending.clear();
    });
  }

  dispatch(message) {
    if (message.id !== undefined) {
      const waiting = this.pending.get(message.id);
      this.pending.delete(message.id);
      if (waiting) {
        if (message.error) {
          waiting.reject(new Error(`${waiting.method}: ${message.error.message}`));
        } else {
          waiting.resolve(message.result);
        }
      }
      return;
    }
    for (const listener of this.listeners) {
      listener(message);
    }
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) {
      message.sessionId = sessionId;
    }
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, method });
      this.child.stdio[3].write(JSON.stringify(message) + '\0');
    });
  }

  async newPage() {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    const page = new Page(this, sessionId);
    await page.start();
    return page;
  }

  async close() {
    try {
      await Promise.race([this.send('Browser.close'), this.exited]);
    } catch {
      // it went already
    }
    await Promise.race([this.exited, new Promise((resolve) => setTimeout(resolve, 5000))]);
    this.child.kill('SIGKILL');
    fs.rmSync(this.profile, { recursive: true, force: true });
  }
}

// The keys the tests press: what Chromium needs to make a real KeyboardEvent of each.
const KEYS = {
  ArrowUp: { code: 'ArrowUp', keyCode: 38 },
  ArrowDown: { code: 'ArrowDown', keyCode: 40 },
  ArrowLeft: { code: 'ArrowLeft', keyCode: 37 },
  ArrowRight: { code: 'ArrowRight', keyCode: 39 },
  Enter: { code: 'Enter', keyCode: 13, text: '\r' },
  ' ': { code: 'Space', keyCode: 32, text: ' ' },
  Pause: { code: 'Pause', keyCode: 19 },
  F11: { code: 'F11', keyCode: 122 },
};

export class Page {
  constructor(browser, sessionId) {
    this.browser = browser;
    this.sessionId = sessionId;
    this.errors = [];
    this.loads = 0;
    browser.listeners.push((message) => {
      if (message.sessionId !== sessionId) {
        return;
      }
      const p = message.params;
      if (message.method === 'Runtime.exceptionThrown') {
        this.errors.push(p.exceptionDetails.exception?.description || p.exceptionDetails.text);
      } else if (message.method === 'Runtime.consoleAPICalled' && p.type === 'error') {
        this.errors.push(p.args.map((a) => a.value ?? a.description).join(' '));
      } else if (message.method === 'Log.entryAdded' && p.entry.level === 'error' &&
                 // a plain web server answers the page's one look for a shared table with 404
                 !(p.entry.source === 'network' && /\/api\/table\?limit=1$/.test(p.entry.url || ''))) {
        this.errors.push(`${p.entry.text} ${p.entry.url || ''}`);
      } else if (message.method === 'Page.loadEventFired') {
        this.loads++;
      }
    });
  }

  send(method, params) {
    return this.browser.send(method, params, this.sessionId);
  }

  async start() {
    await this.send('Page.enable');
    await this.send('Runtime.enable');
    await this.send('Log.enable');
  }

  async goto(url) {
    const loads = this.loads;
    await this.send('Page.navigate', { url });
    await this.waitUntil(() => this.loads > loads, 'the page to load');
  }

  async reload() {
    const loads = this.loads;
    await this.send('Page.reload', { ignoreCache: true });
    await this.waitUntil(() => this.loads > loads, 'the page to load again');
  }

  async evaluate(expression) {
    const result = await this.send('Runtime.evaluate',
                                   { expression, returnByValue: true, awaitPromise: true });
    if (result.exceptionDetails) {
      throw new Error(`${expression}: ${result.exceptionDetails.exception?.description ||
                                       result.exceptionDetails.text}`);
    }
    return result.result.value;
  }

  // Waits for a condition (a function here, or an expression in the page) to hold; it is
  // looked at often, so the wait lasts as long as the page takes and no longer.
  async waitFor(expression, what, timeoutMs = 60000) {
    return this.waitUntil(() => this.evaluate(expression), what, timeoutMs);
  }

  async waitUntil(condition, what, timeoutMs = 60000) {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      const value = await condition();
      if (value) {
        return value;
      }
      if (Date.now() > deadline) {
        throw new Error(`timed out waiting for ${what}`);
      }
      await new Promise((resolve) => setTimeout(resolve, 10));
    }
  }

  // Presses and lets go of a key: a name of KEYS, or one printable character.
  async press(name) {
    let key = KEYS[name];
    if (!key) {
      if (name.length !== 1) {
        throw new Error(`no such key: ${name}`);
      }
      const upper = name.toUpperCase();
      const letter = upper >= 'A' && upper <= 'Z';
      const digit = name >= '0' && name <= '9';
      key = { code: letter ? `Key${upper}` : digit ? `Digit${name}` : '', keyCode: upper.charCodeAt(0),
              text: name };
    }
    const event = { key: name, code: key.code, windowsVirtualKeyCode: key.keyCode,
                    nativeVirtualKeyCode: key.keyCode };
    await this.send('Input.dispatchKeyEvent',
                    { type: key.text ? 'keyDown' : 'rawKeyDown', text: key.text,
                      unmodifiedText: key.text, ...event });
    await this.send('Input.dispatchKeyEvent', { type: 'keyUp', ...event });
  }

  async type(text) {
    for (const ch of text) {
      await this.press(ch);
    }
  }

  // The page as a phone shows it: `width` x `height` CSS pixels at `ratio`, with touch.
  async emulatePhone(width, height, ratio = 3) {
    await this.send('Emulation.setDeviceMetricsOverride',
                    { width, height, deviceScaleFactor: ratio, mobile: true });
    await this.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  }

  // A finger down at one point and up at another (the same point: a tap).
  async touch(x, y, toX = x, toY = y) {
    await this.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
    if (toX !== x || toY !== y) {
      for (let step = 1; step <= 4; step++) {
        await this.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [
          { x: x + ((toX - x) * step) / 4, y: y + ((toY - y) * step) / 4 }] });
      }
    }
    await this.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  }

  // A tap in the middle of the element `selector` finds.
  async tap(selector) {
    const box = await this.evaluate(`(() => { const r = document.querySelector(${JSON.stringify(selector)})
      .getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()`);
    await this.touch(box[0], box[1]);
  }

  // The accessible names of the page's controls (buttons, text fields, sliders).
  async controlNames() {
    const { nodes } = await this.send('Accessibility.getFullAXTree');
    return nodes.filter((n) => !n.ignored && ['button', 'textbox', 'slider'].includes(n.role?.value))
                .map((n) => n.name?.value);
  }

  async screenshot(file) {
    const { data } = await this.send('Page.captureScreenshot', { format: 'png' });
    fs.writeFileSync(file, Buffer.from(data, 'base64'));
  }
}
