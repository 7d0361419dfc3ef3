// A small client of chromium's DevTools protocol over --remote-debugging-pipe, with only what
// the browser tests need: launch Debian's chromium headless, open a page, evaluate, wait,
// touch. Node's own modules only, so CI needs nothing beyond Debian's packages.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export const chromiumPath = process.env.CHROMIUM || '/usr/bin/chromium';

export class Browser {
  static async launch({ extraArgs = [] } = {}) {
    const profile = mkdtempSync(join(tmpdir(), 'railhop-chromium-'));
    const args = [
      '--headless', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
      '--disable-sync', '--no-first-run', '--no-default-browser-check', '--enable-unsafe-swiftshader',
      '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
      '--disable-backgrounding-occluded-windows', '--mute-audio',
      // Containers often give /dev/shm only 64 MB, too little for chromium's shared memory.
      '--disable-dev-shm-usage',
      `--user-data-dir=${profile}`, '--remote-debugging-pipe', ...extraArgs,
    ];
    // Chromium's sandbox refuses to start as root; anyone else keeps it.
    if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
    // A process group of its own, so that closing ends its helper processes too.
    const child = spawn(chromiumPath, [...args, 'about:blank'], { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'], detached: true });
    const browser = new Browser(child, profile);
    await browser.send('Target.setDiscoverTargets', { discover: true });
    return browser;
  }

  constructor(child, profile) {
    this.child = child;
    this.profile = profile;
    this.nextId = 1;
    this.calls = new Map();
    this.listeners = [];
    this.stderr = '';
    child.stderr.on('data', (d) => { this.stderr += d; });
    let pending = '';
    child.stdio[4].on('data', (chunk) => {
      pending += chunk.toString('utf8');
      let end;
      while ((end = pending.indexOf('\0')) >= 0) {
        const message = JSON.parse(pending.slice(0, end));
        pending = pending.slice(end + 1);
        this.dispatch(message);
      }
    });
    this.exited = new Promise((resolve) => child.on('exit', resolve));
    child.on('exit', () => {
      for (const { reject } of this.calls.values()) reject(new Error(`chromium exited: ${this.stderr.slice(-2000)}`));
      this.calls.clear();
    });
  }

  dispatch(message) {
    if (message.id !== undefined) {
      const call = this.calls.get(message.id);
      if (!call) return;
      this.calls.delete(message.id);
      if (message.error) call.reject(new Error(`${call.method}: ${message.error.message}`));
      else call.resolve(message.result);
      return;
    }
    for (const listener of this.listeners) listener(message);
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.calls.set(id, { resolve, reject, method });
      this.child.stdio[3].write(JSON.stringify(message) + '\0');
    });
  }

  async newPage() {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    const page = new Page(this, sessionId, targetId);
    await page.send('Page.enable');
    await page.send('Runtime.enable');
    return page;
  }

  async close() {
    try {
      await Promise.race([this.send('Browser.close'), new Promise((r) => setTimeout(r, 3000))]);
    } catch (e) { /* already gone */ }
    try {
      process.kill(-this.child.pid, 'SIGKILL');
    } catch (e) { /* the group has ended */ }
    await this.exited;
    for (let attempt = 0; ; ++attempt) {
      try {
        rmSync(this.profile, { recursive: true, force: true });
        break;
      } catch (e) {
        if (attempt === 20) throw e;
        await new Promise((r) => setTimeout(r, 100));  // a helper still closing its files
      }
    }
  }
}

export class Page {
  constructor(browser, sessionId, targetId) {
    this.browser = browser;
    this.sessionId = sessionId;
    this.targetId = targetId;
    this.console = [];
    browser.listeners.push((m) => {
      if (m.sessionId !== sessionId) return;
      if (m.method === 'Runtime.consoleAPICalled')
        this.console.push(m.params.args.map((a) => a.value ?? a.description).join(' '));
      if (m.method === 'Runtime.exceptionThrown') this.console.push(`exception: ${m.params.exceptionDetails.text} ${m.params.exceptionDetails.exception?.description ?? ''}`);
    });
  }

  send(method, params = {}) { return this.browser.send(method, params, this.sessionId); }

  /// A phone held upright: `width` x `height` CSS pixels, touch events, no mouse made up from them.
  async emulatePhone({ width = 390, height = 844, deviceScaleFactor = 1 } = {}) {
    await this.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor, mobile: true });
    await this.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  }

  /// Runs `source` in every document the page opens from now on, before the page's own scripts.
  beforeEveryDocument(source) {
    return this.send('Page.addScriptToEvaluateOnNewDocument', { source });
  }

  /// Resolves at the page's next load event.
  nextLoad() {
    return new Promise((resolve) => {
      const listener = (m) => {
        if (m.sessionId === this.sessionId && m.method === 'Page.loadEventFired') {
          this.browser.listeners.splice(this.browser.listeners.indexOf(listener), 1);
          resolve();
        }
      };
      this.browser.listeners.push(listener);
    });
  }

  /// Resolves with the params of the first `method` event of this page for which `holds(params)`
  /// is true; an error naming `what` after `timeout` ms.
  until(method, holds, { timeout = 20000, what = method } = {}) {
    return new Promise((resolve, reject) => {
      const listeners = this.browser.listeners;
      const stop = () => { clearTimeout(timer); listeners.splice(listeners.indexOf(listener), 1); };
      const listener = (m) => {
        if (m.sessionId !== this.sessionId || m.method !== method || !holds(m.params)) return;
        stop();
        resolve(m.params);
      };
      const timer = setTimeout(() => { stop(); reject(new Error(`timed out waiting for ${what}`)); }, timeout);
      listeners.push(listener);
    });
  }

  async goto(url) {
    const loaded = this.nextLoad();
    const { errorText } = await this.send('Page.navigate', { url });
    if (errorText) throw new Error(`cannot open ${url}: ${errorText}`);
    await loaded;
  }

  /// The value of a JavaScript expression in the page (promises are awaited).
  async evaluate(expression) {
    const { result, exceptionDetails } = await this.send('Runtime.evaluate', {
      expression, returnByValue: true, awaitPromise: true,
    });
    if (exceptionDetails) throw new Error(`${expression}: ${exceptionDetails.exception?.description ?? exceptionDetails.text}`);
    return result.value;
  }

  /// Polls `expression` until it is truthy; its last value otherwise ends in an error naming `what`.
  async waitFor(expression, { timeout = 20000, what = expression } = {}) {
    const until = Date.now() + timeout;
    for (;;) {
      const value = await this.evaluate(expression);
      if (value) return value;
      if (Date.now() > until) throw new Error(`timed out waiting for ${what}; page console:\n${this.console.slice(-20).join('\n')}`);
      await new Promise((r) => setTimeout(r, 50));
    }
  }

  /// One finger (`id`) at CSS pixel (x, y) of the page: 'touchStart', 'touchMove', 'touchEnd'.
  touch(type, id, x, y) {
    const touchPoints = type === 'touchEnd' || type === 'touchCancel' ? [] : [{ x, y, id, radiusX: 4, radiusY: 4, force: 1 }];
    return this.send('Input.dispatchTouchEvent', { type, touchPoints });
  }

  async screenshot() {
    const { data } = await this.send('Page.captureScreenshot', { format: 'png' });
    return Buffer.from(data, 'base64');
  }
}
