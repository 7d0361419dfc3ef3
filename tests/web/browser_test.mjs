// The browser test of the phone page (build/web/page), in Debian's headless chromium:
//   play        a phone with touch on level 2, from a fresh save: tap the tutorials away, hold
//               the hold control, swipe left at the first junction; the page's trace shows the
//               train took the goods branch and earned money; the tab closed right after a
//               money write and the page opened again: the saved money is still there
//   hidden      the page hidden behind another tab is the application pause: the store is copied,
//               the finger on the hold control is let go, and the page comes back on the pause
//               panel, whose resume button lets a new touch drive again
//   settings    vibration turned off on the settings panel is still off when the page comes back
//   damaged     a store that is not a database is set aside and the game starts on defaults
//   same-trace  level 1 without a window in the page, with an input script, gives the native
//               build's trace byte for byte
//   installable the manifest and the service worker pass the browser's own installability check
//   offline     after one visit, with the server gone and the network off, a reload starts level 1
//               on a fresh save and plays: the tutorials tapped away, holding earns money
//   update      a new build served: the launch after it still runs the old one (the new one
//               waits), the next runs the new one, and only the new build's cache is left
//   haptics     every haptic of a scripted level 1 reaches the vibration API with its preset's pattern
//   vibration-off  with the vibration setting off, none of them does
//   wake-lock   the screen is kept on while level 1 is played and let go on the pause panel and
//               while the page is hidden
//   scale       ?scale= fixes the world's scale; an address without it gets the chosen one
//   audio-worklet, audio-script-processor, audio-resampled, audio-none
//               no audio context before the first touch; after it the mix plays, through an
//               audio worklet, or a script processor where there is none, resampled where the
//               context runs at 48 kHz; without Web Audio the game plays silent with one console line
//   audio-queue the page's queue of blocks: its prime, no seam between blocks at the device's rate
//               or resampled, a queue run dry waits for its prime again, one too full drops blocks
//   audio-pause the sound is suspended while the page is hidden and while the pause panel is
//               up, and runs again after the resume
//   same-wav    the mix of level 1 without a window in the page, with an input script, is the
//               native build's --audio-out WAV byte for byte
//   figures     load time, wasm size, frame rate on level 1 while driving, after the tutorials,
//               and the world scale it ran at (printed, and written as JSON with --report);
//               RAILHOP_DPR sets the device-pixel ratio (1 by default)
//
//   node tests/web/browser_test.mjs --page build/web/page --native build/release/railhop
//        [--only play,hidden,settings,damaged,same-trace,installable,offline,update,haptics,vibration-off,wake-lock,scale,
//                audio-worklet,audio-script-processor,audio-resampled,audio-none,audio-queue,audio-pause,
//                same-wav,figures]
//        [--seconds S] [--report FILE]
import { execFileSync } from 'node:child_process';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { Browser } from './cdp.mjs';
import { serveFolder } from './static_server.mjs';

const options = {
  page: 'build/web/page', native: 'build/release/railhop',
  only: 'play,hidden,settings,damaged,same-trace,installable,offline,update,haptics,vibration-off,wake-lock,scale,' +
    'audio-worklet,audio-script-processor,audio-resampled,audio-none,audio-queue,audio-pause,same-wav,figures', seconds: '45',
  report: '',
};
for (let i = 2; i < process.argv.length; i += 2) {
  const key = process.argv[i].replace(/^--/, '');
  if (!(key in options) || process.argv[i + 1] === undefined) {
    console.error(`browser_test: unknown option ${process.argv[i]} (see the top of tests/web/browser_test.mjs)`);
    process.exit(2);
  }
  options[key] = process.argv[i + 1];
}

// The canvas lays out a 1080 x 1920 reference from its bottom-left corner; the page gets CSS
// pixels from the top-left. The levels' hold control covers the screen below the top bar.
const holdPoint = { x: 540, y: 700 };
function toPage(rect, point) {
  const scale = Math.min(rect.width / 1080, rect.height / 1920);
  return { x: rect.left + point.x * scale, y: rect.top + rect.height - point.y * scale };
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const lines = (page) => page.evaluate('railhopPage.trace.map((l) => JSON.parse(l))');
const ofKind = (trace, kind) => trace.filter((e) => e.kind === kind);

function check(condition, message, context) {
  if (!condition) throw new Error(message + (context ? `\n${context}` : ''));
}

async function openPlaying(page, url) {
  await page.goto(url);
  await page.waitFor("railhopPage.state !== 'loading'", { what: 'the game to start' });
  const state = await page.evaluate('railhopPage.state');
  check(state === 'playing', `the page did not start playing (${state})`, (await page.evaluate('railhopPage.errors')).join('\n'));
  return page.evaluate("(() => { const r = document.getElementById('canvas').getBoundingClientRect(); return { left: r.left, top: r.top, width: r.width, height: r.height }; })()");
}

const shown = async (page, panel) => {
  const events = ofKind(await lines(page), 'panel').filter((e) => e.name === panel);
  return events.length > 0 && events[events.length - 1].shown;
};

// A fresh save shows the two tutorials first; each goes with a tap.
async function tapTutorialsAway(page, rect) {
  const centre = toPage(rect, { x: 540, y: 960 });
  for (const panel of ['tut1', 'tut2']) {
    await page.waitFor(`railhopPage.trace.some((l) => l.includes('"name":"${panel}","shown":true'))`, { what: `the tutorial ${panel}` });
    await page.touch('touchStart', 7, centre.x, centre.y);
    await page.touch('touchEnd', 7, 0, 0);
    await page.waitFor(`railhopPage.trace.some((l) => l.includes('"name":"${panel}","shown":false'))`, { what: `the tap to close ${panel}` });
  }
}

// Holds the hold control, swipes left with the same finger, and keeps holding until the engine
// has passed the first junction.
async function driveThroughJunction(page, rect) {
  const hold = toPage(rect, holdPoint);
  await page.touch('touchStart', 1, hold.x, hold.y);
  await sleep(200);
  const steps = 6;
  for (let i = 1; i <= steps; ++i) {
    await page.touch('touchMove', 1, hold.x - (300 * i / steps) * (rect.width / 1080), hold.y);
    await sleep(30);
  }
  await page.waitFor("railhopPage.trace.some((l) => l.includes('\"kind\":\"junction\"'))", { timeout: 30000, what: 'the engine to pass the junction' });
}

// Canvas pixels up the page: the canvas is 1080 wide and grows upwards on tall screens.
function canvasHeight(rect) {
  return rect.height / Math.min(rect.width / 1080, rect.height / 1920);
}

async function tapCanvas(page, rect, point) {
  const at = toPage(rect, point);
  await page.touch('touchStart', 7, at.x, at.y);
  await sleep(100);
  await page.touch('touchEnd', 7, 0, 0);
  await sleep(100);
}

// The pause panel's resume button, above the middle of the screen.
async function tapResume(page, rect) {
  await tapCanvas(page, rect, { x: 540, y: canvasHeight(rect) / 2 + 150 });
  await page.waitFor("railhopPage.trace.some((l) => l.includes('\"by\":\"resume\"'))", { what: 'the resume button' });
}

// The service worker has taken the page and holds every file of its build.
async function offlineReady(page) {
  await page.waitFor(`navigator.serviceWorker.ready.then(() => !!navigator.serviceWorker.controller)`,
    { timeout: 30000, what: 'the service worker to take the page' });
  return page.waitFor(`caches.keys().then((names) => names.filter((n) => n.startsWith('railhop-'))).then((names) =>
    names.length !== 1 ? null : caches.open(names[0]).then((c) => c.keys()).then((k) => k.length >= 9 ? names[0] : null))`,
  { timeout: 30000, what: 'the build cached for offline play' });
}
const cacheNames = (page) => page.evaluate("caches.keys().then((names) => names.filter((n) => n.startsWith('railhop-')))");

// The vibration motor and the screen's wake lock, as stubs that record what the page asked of them.
const deviceStubs = `
  window.vibrations = [];
  Object.defineProperty(navigator, 'vibrate', { configurable: true, value: (p) => { vibrations.push(Array.isArray(p) ? p : [p]); return true; } });
  window.wakeLog = [];
  Object.defineProperty(navigator, 'wakeLock', { configurable: true, value: { request: (type) => {
    wakeLog.push('request ' + type);
    const listeners = [];
    return Promise.resolve({ type, released: false, addEventListener: (k, f) => listeners.push(f),
      release() { wakeLog.push('release'); this.released = true; listeners.forEach((f) => f()); return Promise.resolve(); } });
  } } });`;

// Level 1 played by the browser tests' input script until the passengers are unloaded, with the
// device stubs; with `vibration` false the player's setting is off (a kept settings.json, as the
// settings panel leaves it). The presets of the trace's haptics, and what reached the motor.
async function scriptedHaptics(browser, site, { vibration }) {
  const page = await browser.newPage();
  await page.emulatePhone();
  await page.beforeEveryDocument(deviceStubs);
  if (!vibration) {
    await openPlaying(page, `${site}?level=1`);
    await page.evaluate("FS.writeFile('/save/settings.json', JSON.stringify({ soundEffects: true, music: true, vibration: false })); railhopPage.persistSaves()");
    await savesSettled(page);
  }
  await openPlaying(page, `${site}?level=1&seed=7&input=tests/web/scripts/level1-hold.jsonl`);
  await page.waitFor("railhopPage.trace.some((l) => l.includes('\"preset\":\"success\"'))",
    { timeout: 90000, what: 'the passengers unloaded with a success haptic' });
  return { played: ofKind(await lines(page), 'haptic').map((e) => e.preset), vibrated: await page.evaluate('vibrations') };
}

// Every audio context the page makes, kept for the test to look at; `browser` makes the page's
// sound like that of some browsers: 'no-worklet', 'no-webaudio', or '48kHz' (a context that
// runs at its own rate, whatever it is asked for).
function audioStubs(browser = '') {
  return `
  window.audioContexts = [];
  if (${JSON.stringify(browser)} === 'no-webaudio') {
    delete window.AudioContext;
    delete window.webkitAudioContext;
  } else {
    const Real = window.AudioContext;
    const rate = ${JSON.stringify(browser)} === '48kHz' ? [{ sampleRate: 48000 }] : null;
    window.AudioContext = class extends Real {
      constructor(...options) { super(...(rate || options)); audioContexts.push(this); }
    };
    if (${JSON.stringify(browser)} === 'no-worklet') delete window.AudioWorkletNode;
  }`;
}
const audioState = (page) => page.evaluate('({ ...railhopPage.audio, contexts: audioContexts.map((c) => c.state), ' +
  'rates: audioContexts.map((c) => c.sampleRate) })');

// The device has played `frames` more than it had when asked.
async function soundPlays(page, frames, what) {
  const from = (await audioState(page)).played;
  await page.waitFor(`railhopPage.audio.played > ${from + frames}`, { what });
}

// The device is suspended and takes nothing from the queue while it stays so.
async function soundHolds(page, what) {
  await page.waitFor("railhopPage.audio.state === 'suspended'", { what });
  await sleep(300);  // the device's last count on its way
  const held = await audioState(page);
  await sleep(1000);
  const later = await audioState(page);
  check(later.state === 'suspended' && later.played === held.played,
    `the sound went on (${what}): ${JSON.stringify(held)} then ${JSON.stringify(later)}`);
}

async function audioUnlock(browser, site, { like, path, rate }) {
  const page = await browser.newPage();
  await page.emulatePhone();
  await page.beforeEveryDocument(audioStubs(like));
  const rect = await openPlaying(page, `${site}?level=1`);
  await page.waitFor(`railhopPage.trace.some((l) => l.includes('"name":"tut1","shown":true'))`, { what: 'the first tutorial' });
  await sleep(500);  // the music has been mixing since the level began
  const before = await audioState(page);
  check(before.contexts.length === 0 && before.played === 0,
    `the page made sound before the first touch: ${JSON.stringify(before)}`);
  await tapTutorialsAway(page, rect);
  const hold = toPage(rect, holdPoint);
  await page.touch('touchStart', 1, hold.x, hold.y);
  if (!path) {
    await page.waitFor("railhopPage.trace.some((l) => l.includes('\"source\":\"drive\"'))", { what: 'money for driving, silent' });
    const lines = page.console.filter((l) => /^sound:/.test(l));
    const problems = [...page.console.filter((l) => /^exception/.test(l)), ...await page.evaluate('railhopPage.errors')];
    check(before.state === 'unavailable' && lines.length === 1 && problems.length === 0,
      `without Web Audio: ${JSON.stringify(before)}, console ${JSON.stringify(lines)}, errors ${JSON.stringify(problems)}`);
    return `silent and playing, one line: ${lines[0]}`;
  }
  await page.waitFor(`railhopPage.audio.state === 'running' && railhopPage.audio.path === '${path}'`,
    { what: `the sound running through the ${path} after the first touch` });
  await soundPlays(page, 22050, 'half a second of the mix played');
  await page.touch('touchEnd', 1, 0, 0);
  const after = await audioState(page);
  check(after.contexts.length === 1 && after.rates[0] === rate && after.audible > 0, `after the first touch: ${JSON.stringify(after)}`);
  return `before the first touch no context (${before.state}); after it ${after.state} at ${rate} Hz through the ` +
    `${after.path.replace('-', ' ')}, ${after.played} frames played, ${after.audible} of them sound, ${after.underruns} underruns`;
}

async function savesSettled(page) {
  await page.waitFor('railhopPage.saves.pending === 0 && railhopPage.saves.written > 0', { what: 'the saved progress to reach IndexedDB' });
}

const tests = {
  async play(browser, site) {
    const url = `${site}?level=2`;
    let page = await browser.newPage();
    await page.emulatePhone();
    const rect = await openPlaying(page, url);
    await tapTutorialsAway(page, rect);
    await driveThroughJunction(page, rect);
    const trace = await lines(page);
    const junction = ofKind(trace, 'junction')[0];
    check(junction.steering === 'left' && junction.spline === 'Goods branch',
      `the swipe did not take the branch: ${JSON.stringify(junction)}`);
    const earned = ofKind(trace, 'money').filter((m) => m.source === 'drive');
    check(earned.length > 0, 'holding the control earned no money', trace.map((e) => JSON.stringify(e)).join('\n'));

    // Still holding: the tab is closed as soon as the next money is written, its copy to
    // IndexedDB still in flight.
    const [balance, inFlight] = await page.evaluate(`new Promise((resolve) => {
      const shown = railhopPage.traceLine;
      railhopPage.traceLine = (line) => {
        shown(line);
        if (line.includes('"kind":"money"')) resolve([JSON.parse(line).balance, railhopPage.saves.pending]);
      }; })`);
    await browser.send('Target.closeTarget', { targetId: page.targetId });

    // The page again, in a new tab: the first money earned adds to what was saved.
    page = await browser.newPage();
    await page.emulatePhone();
    const again = await openPlaying(page, url);
    await page.waitFor(`railhopPage.trace.some((l) => l.includes('"kind":"scene","index":2'))`, { what: 'level 2 after the loader' });
    await sleep(500);
    const hold = toPage(again, holdPoint);
    await page.touch('touchStart', 1, hold.x, hold.y);
    await page.waitFor("railhopPage.trace.some((l) => l.includes('\"kind\":\"money\"'))", { what: 'money after the reload' });
    await page.touch('touchEnd', 1, 0, 0);
    const first = ofKind(await lines(page), 'money')[0];
    check(first.balance - first.amount === balance,
      `after the tab was closed and opened again the balance started at ${first.balance - first.amount}, not the saved ${balance}`);
    return `junction ${junction.steering} onto ${junction.spline}; the tab closed at $${balance} ` +
      `(${inFlight} copy in flight) and opened again with it`;
  },

  async hidden(browser, site) {
    const page = await browser.newPage();
    await page.emulatePhone();
    const rect = await openPlaying(page, `${site}?level=1`);
    await tapTutorialsAway(page, rect);
    const hold = toPage(rect, holdPoint);
    await page.touch('touchStart', 1, hold.x, hold.y);
    const drives = "railhopPage.trace.filter((l) => l.includes('\"source\":\"drive\"')).length";
    await page.waitFor(`${drives} >= 2`, { what: 'money for driving' });

    // Another tab in front hides the page: the pause cancels the finger and syncs the store.
    const written = await page.evaluate('railhopPage.saves.written');
    const other = await browser.newPage();
    await browser.send('Target.activateTarget', { targetId: other.targetId });
    await page.waitFor("document.visibilityState === 'hidden'", { what: 'the page to be hidden' });
    await page.waitFor(`railhopPage.saves.written > ${written} && railhopPage.saves.pending === 0`, { what: 'the store copied when hidden' });
    await browser.send('Target.activateTarget', { targetId: page.targetId });
    await page.waitFor("document.visibilityState === 'visible'", { what: 'the page to be shown again' });
    // The player comes back to the pause panel.
    check(ofKind(await lines(page), 'pause').some((e) => e.paused && e.by === 'focus'),
      'hiding the page did not open the pause panel');
    const before = await page.evaluate(drives);
    await sleep(2500);
    check(await page.evaluate(drives) === before, 'the train kept driving after the pause, with nobody holding the screen');
    await page.touch('touchEnd', 1, 0, 0);
    await tapResume(page, rect);
    await page.touch('touchStart', 1, hold.x, hold.y);
    await page.waitFor(`${drives} > ${before}`, { what: 'money for driving after a new touch' });
    return 'hiding the page paused it on its panel, copied the store and let go of the hold; resumed, a new touch drives again';
  },

  async settings(browser, site) {
    const url = `${site}?level=1`;
    let page = await browser.newPage();
    await page.emulatePhone();
    const rect = await openPlaying(page, url);
    await tapTutorialsAway(page, rect);
    // The pause button, the settings button, then vibration off.
    await tapCanvas(page, rect, { x: 540, y: canvasHeight(rect) - 64 });
    await page.waitFor("railhopPage.trace.some((l) => l.includes('\"kind\":\"pause\"'))", { what: 'the pause panel' });
    await tapCanvas(page, rect, { x: 540, y: canvasHeight(rect) / 2 - 270 });
    await tapCanvas(page, rect, { x: 540, y: canvasHeight(rect) / 2 - 140 });
    await page.waitFor("railhopPage.trace.some((l) => l.includes('\"kind\":\"settings\"'))", { what: 'the vibration switch' });
    await savesSettled(page);
    await browser.send('Target.closeTarget', { targetId: page.targetId });

    page = await browser.newPage();
    await page.emulatePhone();
    await openPlaying(page, url);
    const kept = JSON.parse(await page.evaluate("FS.readFile('/save/settings.json', { encoding: 'utf8' })"));
    check(kept.vibration === false, `the settings did not come back with the page: ${JSON.stringify(kept)}`);
    return 'vibration turned off on the settings panel, and still off when the page came back';
  },

  async damaged(browser, site) {
    const url = `${site}?level=1`;
    const page = await browser.newPage();
    await openPlaying(page, url);
    // The store's file replaced with text, as a broken disk might leave it, and kept.
    await page.evaluate("FS.writeFile('/save/progress.sqlite3', 'not a database'); FS.unlink('/save/progress.sqlite3-wal'); railhopPage.persistSaves()");
    await page.waitFor('railhopPage.saves.pending === 0', { what: 'the damaged file to be kept' });
    await openPlaying(page, url);
    const errors = (await page.evaluate('railhopPage.errors')).join('\n');
    check(/damaged-1/.test(errors), 'the damaged store was not reported as moved aside', errors);
    await savesSettled(page);
    const files = await page.evaluate('FS.readdir("/save").filter((n) => n.startsWith("progress"))');
    check(files.includes('progress.sqlite3.damaged-1') && files.includes('progress.sqlite3'),
      `the damaged store is not beside a fresh one: ${files}`);
    const kept = await page.evaluate(`new Promise((resolve) => { const r = indexedDB.open('railhop-progress');
      r.onsuccess = () => { const k = r.result.transaction('files').objectStore('files').getAllKeys(); k.onsuccess = () => resolve(k.result); }; })`);
    check(kept.includes('progress.sqlite3.damaged-1'), `the damaged copy did not reach IndexedDB: ${kept}`);
    return `set aside as progress.sqlite3.damaged-1, a fresh store beside it`;
  },

  async 'same-trace'(browser, url) {
    const dir = mkdtempSync(join(tmpdir(), 'railhop-native-'));
    try {
      // The page carries the browser tests' input scripts at the same relative path.
      const run = { headless: '', level: '1', input: 'tests/web/scripts/level1-hold.jsonl', seed: '7', seconds: options.seconds };
      const nativeTrace = join(dir, 'trace.jsonl');
      const args = Object.entries(run).flatMap(([k, v]) => (v === '' ? [`--${k}`] : [`--${k}`, v]));
      execFileSync(options.native, [...args, '--save-dir', join(dir, 'save'), '--trace', nativeTrace],
        { stdio: ['ignore', 'ignore', 'inherit'] });
      const page = await browser.newPage();
      const query = new URLSearchParams({ ...run, 'save-dir': '/tmp/save', trace: '/tmp/trace.jsonl' });
      await page.goto(`${url}?${query.toString().replace('headless=&', 'headless&')}`);
      await page.waitFor("railhopPage.state !== 'loading'", { timeout: 60000, what: 'the run without a window to finish' });
      check(await page.evaluate('railhopPage.exitCode') === 0, 'the run in the page failed', (await page.evaluate('railhopPage.errors')).join('\n'));
      const browserText = (await page.evaluate('railhopPage.trace')).map((l) => l + '\n').join('');
      const nativeText = readFileSync(nativeTrace, 'utf8');
      if (browserText !== nativeText) {
        const a = nativeText.split('\n'), b = browserText.split('\n');
        const at = a.findIndex((l, i) => l !== b[i]);
        throw new Error(`the traces differ at line ${at + 1}:\n native:  ${a[at]}\n browser: ${b[at]}`);
      }
      return `level 1, ${options.seconds} s: ${nativeText.split('\n').length - 1} lines, identical`;
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  },

  async installable(browser, site) {
    const page = await browser.newPage();
    await page.emulatePhone();
    await openPlaying(page, site);
    await offlineReady(page);
    const { installabilityErrors } = await page.send('Page.getInstallabilityErrors');
    check(installabilityErrors.length === 0, `the browser would not install the page: ${JSON.stringify(installabilityErrors)}`);
    const { url, data } = await page.send('Page.getAppManifest');
    const manifest = JSON.parse(data);
    check(manifest.display === 'standalone' && manifest.orientation === 'portrait', `the manifest ${url} is not a portrait app`);
    return `no installability errors; ${manifest.icons.length} icons, ${manifest.display}, ${manifest.orientation}`;
  },

  async offline(browser) {
    // A server of its own, to take away.
    const own = await serveFolder(options.page);
    const page = await browser.newPage();
    await page.emulatePhone();
    await openPlaying(page, `${own.url}?level=1`);
    const cache = await offlineReady(page);
    await own.close();
    await page.send('Network.enable');
    await page.send('Network.emulateNetworkConditions', { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    // Nothing was played on the first visit, so the save is still a fresh one: the tutorials show.
    const rect = await openPlaying(page, `${own.url}?level=1`);
    await tapTutorialsAway(page, rect);
    const hold = toPage(rect, holdPoint);
    await page.touch('touchStart', 1, hold.x, hold.y);
    await page.waitFor("railhopPage.trace.some((l) => l.includes('\"source\":\"drive\"'))", { what: 'money for driving, offline' });
    await page.touch('touchEnd', 1, 0, 0);
    return `the server gone and the network off, level 1 loaded from ${cache} and earned money`;
  },

  async update(browser) {
    // A build of our own to replace: the page's files in a folder the test may change.
    const dir = mkdtempSync(join(tmpdir(), 'railhop-page-'));
    const own = await serveFolder(dir);
    try {
      cpSync(options.page, dir, { recursive: true });
      const launch = async () => {
        const page = await browser.newPage();
        await openPlaying(page, `${own.url}?level=1`);
        return page;
      };
      const buildOf = (page) => page.evaluate("document.querySelector('meta[name=railhop-test-build]')?.content ?? 'first'");
      const close = (page) => browser.send('Target.closeTarget', { targetId: page.targetId });
      let page = await launch();
      const first = await offlineReady(page);
      await close(page);

      // The new build: another page and another service worker, as a rebuild gives.
      const index = join(dir, 'index.html');
      writeFileSync(index, readFileSync(index, 'utf8').replace('<head>', '<head>\n<meta name="railhop-test-build" content="second">'));
      const worker = join(dir, 'sw.js');
      writeFileSync(worker, readFileSync(worker, 'utf8').replace(/var build = '[^']*'/, "var build = 'second'"));

      page = await launch();
      check(await buildOf(page) === 'first', 'a game already cached switched builds while being launched');
      // The player leaves the app: the page, hidden, asks again (its ask at the launch may wait
      // while the game draws), and the new build is fetched and waits. The test only watches.
      const other = await browser.newPage();
      await browser.send('Target.activateTarget', { targetId: other.targetId });
      await page.waitFor("document.visibilityState === 'hidden'", { what: 'the page to be hidden' });
      const workers = "navigator.serviceWorker.getRegistration().then((r) => JSON.stringify(r && ['installing', 'waiting', 'active'].map((k) => r[k] && r[k].state)))";
      await page.waitFor('navigator.serviceWorker.getRegistration().then((r) => !!(r && r.waiting))',
        { timeout: 30000, what: 'the new build to be fetched and wait' }).catch(async (e) => {
        throw new Error(`${e.message}\nworkers: ${await page.evaluate(workers)}, caches ${await cacheNames(page)}`);
      });
      check((await cacheNames(page)).includes(first), 'the running build lost its cache while the new one waited');
      check(await buildOf(page) === 'first', 'the game in progress changed builds');

      // Then swipes it away: the waiting build takes over once the browser has let the closed tab
      // go, which DevTools' view of the workers shows (from the other tab).
      const waiting = other.until('ServiceWorker.workerVersionUpdated', (p) => p.versions.some((v) => v.status === 'installed'),
        { what: 'the waiting build in the browser\'s view' });
      await other.send('ServiceWorker.enable');
      const { versionId } = (await waiting).versions.find((v) => v.status === 'installed');
      const activated = other.until('ServiceWorker.workerVersionUpdated',
        (p) => p.versions.some((v) => v.versionId === versionId && v.status === 'activated'),
        { what: 'the waiting build to take over once the old tab is closed' });
      await close(page);
      await activated;
      await close(other);

      page = await launch();
      check(await buildOf(page) === 'second', 'the launch after the update did not run the new build');
      await page.waitFor(`caches.keys().then((n) => n.filter((x) => x.startsWith('railhop-')).join() === 'railhop-second')`,
        { what: `only the new build's cache (there are ${await cacheNames(page)})` });
      await close(page);
      return `${first} ran until the next launch, then railhop-second, its cache alone`;
    } finally {
      await own.close();
      rmSync(dir, { recursive: true, force: true });
    }
  },

  async haptics(browser, site) {
    const patterns = { medium: [22], heavy: [40], success: [14, 70, 24], failure: [36, 60, 36, 60, 70] };
    const { played, vibrated } = await scriptedHaptics(browser, site, { vibration: true });
    check(vibrated.length === played.length, `${played.length} haptics played, ${vibrated.length} vibrations`);
    played.forEach((preset, i) => {
      check(JSON.stringify(vibrated[i]) === JSON.stringify(patterns[preset]),
        `haptic ${i + 1} (${preset}) vibrated ${JSON.stringify(vibrated[i])}, not ${JSON.stringify(patterns[preset])}`);
    });
    const counts = played.reduce((c, p) => ({ ...c, [p]: (c[p] || 0) + 1 }), {});
    return `every haptic vibrated with its pattern: ${JSON.stringify(counts)}`;
  },

  async 'vibration-off'(browser, site) {
    const { played, vibrated } = await scriptedHaptics(browser, site, { vibration: false });
    check(played.length > 0, 'the run played no haptic');
    check(vibrated.length === 0, `with vibration off ${vibrated.length} of ${played.length} haptics vibrated: ${JSON.stringify(vibrated)}`);
    return `${played.length} haptics played, none vibrated`;
  },

  async 'wake-lock'(browser, site) {
    const page = await browser.newPage();
    await page.emulatePhone();
    await page.beforeEveryDocument(deviceStubs);
    const rect = await openPlaying(page, site);
    // The splash is not a level: the screen may dim.
    check((await page.evaluate('wakeLog')).length === 0, 'the splash screen asked to keep the screen on');
    await page.waitFor(`railhopPage.trace.some((l) => l.includes('"kind":"scene","index":1'))`, { what: 'level 1 after the loader' });
    await page.waitFor('railhopPage.screenAwake', { what: 'the screen kept on while level 1 is played' });
    await tapTutorialsAway(page, rect);
    const released = (what) => page.waitFor("!railhopPage.screenAwake && wakeLog[wakeLog.length - 1] === 'release'", { what });
    const held = (what) => page.waitFor("railhopPage.screenAwake && wakeLog[wakeLog.length - 1] === 'request screen'", { what });

    // The pause button: the paused game lets the screen dim until the resume.
    await tapCanvas(page, rect, { x: 540, y: canvasHeight(rect) - 64 });
    await released('the lock let go on the pause panel');
    await tapResume(page, rect);
    await held('the screen kept on again after the resume');

    // Hidden: let go at once; shown again, the player is on the pause panel and it stays let go.
    const other = await browser.newPage();
    await browser.send('Target.activateTarget', { targetId: other.targetId });
    await page.waitFor("document.visibilityState === 'hidden'", { what: 'the page to be hidden' });
    await released('the lock let go while hidden');
    await browser.send('Target.activateTarget', { targetId: page.targetId });
    await page.waitFor("document.visibilityState === 'visible'", { what: 'the page to be shown again' });
    await sleep(500);
    check(!(await page.evaluate('railhopPage.screenAwake')), 'the screen was kept on behind the pause panel');
    await page.waitFor("railhopPage.trace.filter((l) => l.includes('\"by\":\"resume\"')).length === 1", { what: 'only the first resume so far' });
    await tapCanvas(page, rect, { x: 540, y: canvasHeight(rect) / 2 + 150 });
    await held('the screen kept on again after resuming the hidden game');

    const log = await page.evaluate('wakeLog');
    const expected = ['request screen', 'release', 'request screen', 'release', 'request screen'];
    check(JSON.stringify(log) === JSON.stringify(expected), `the lock was asked: ${log}`);
    return `held in level 1, let go on the pause panel and while hidden, held again on each resume (${log.join(', ')})`;
  },

  async scale(browser, site) {
    const page = await browser.newPage();
    await page.emulatePhone({ deviceScaleFactor: 2 });
    await openPlaying(page, `${site}?level=1&scale=0.8`);
    await sleep(1500);
    const fixed = await page.evaluate('railhopPage.worldScale');
    check(Math.abs(fixed - 0.8) < 1e-6, `?scale=0.8 drew the world at ${fixed}`);
    await openPlaying(page, `${site}?level=1`);
    const chosen = await page.evaluate('railhopPage.worldScale');
    check(chosen >= 0.75 && chosen <= 1, `the chosen scale ${chosen} is outside 0.75 to 1`);
    await page.goto(`${site}?level=1&scale=0.5`);
    await page.waitFor("railhopPage.state !== 'loading'", { what: 'the refusal of ?scale=0.5' });
    const errors = (await page.evaluate('railhopPage.errors')).join('\n');
    check(/--scale/.test(errors), `?scale=0.5 was not refused by name: ${errors}`);
    return `?scale=0.8 fixed at ${fixed}; at DPR 2 the page chose ${chosen}; 0.5 refused`;
  },

  async 'audio-queue'(browser, site) {
    // The page's queue (prime 1024 frames, room for 2048) fed a ramp, left up and right down, in
    // blocks of 256 frames, and drained 128 device frames at a time, as a worklet does.
    const page = await browser.newPage();
    await openPlaying(page, `${site}?level=1`);
    const cases = [
      { what: 'at the mixer\'s rate', step: 1, blocksPerPull: 0.5, silentPulls: 7 },
      { what: 'resampled for a 48 kHz device', step: 44100 / 48000, blocksPerPull: 0.5, silentPulls: 7 },
      { what: 'resampled for a 22.05 kHz device', step: 2, blocksPerPull: 1, silentPulls: 3 },
      { what: 'fed too slowly', step: 1, blocksPerPull: 0.25, runsDry: true },
      { what: 'fed too fast', step: 1, blocksPerPull: 2, drops: true },
    ];
    const results = await page.evaluate(`${JSON.stringify(cases)}.map(({ step, blocksPerPull }) => {
      const q = railhopPage.audioQueue(1024, 2048, step);
      let fed = 0, credit = 0, wanted = 0, seams = 0, silentPulls = 0;
      const left = new Float32Array(128), right = new Float32Array(128);
      for (let pull = 0; pull < 64; ++pull) {
        for (credit += blocksPerPull; credit >= 1; --credit) {
          const block = new Int16Array(512);
          for (let i = 0; i < 256; ++i, ++fed) { block[2 * i] = fed; block[2 * i + 1] = -fed; }
          q.push(block);
        }
        const before = q.played;
        q.pull(left, right);
        if (q.played === before) ++silentPulls;
        for (let i = 0; i < q.played - before && !q.underruns && !q.dropped; ++i, wanted += step)
          if (Math.abs(left[i] * 32768 - wanted) > 1e-3 || Math.abs(right[i] * 32768 + wanted) > 1e-3) ++seams;
      }
      // What is left to play once the feeding stops: the delay, which the queue's room bounds.
      const fedUntil = q.played, dryBefore = q.underruns;
      for (let pull = 0, was = -1; pull < 1000 && q.played !== was; ++pull) {
        was = q.played;
        q.pull(left, right);
      }
      const backlog = q.played - fedUntil;
      return { seams, silentPulls, backlog, played: fedUntil, underruns: dryBefore, dropped: q.dropped };
    })`);
    cases.forEach((c, i) => {
      const r = results[i];
      const fine = c.runsDry ? r.underruns > 0 && r.silentPulls > 7 && r.seams === 0
        : c.drops ? r.dropped > 0 && r.dropped % 256 === 0 && r.underruns === 0
        : r.seams === 0 && r.underruns === 0 && r.dropped === 0 && r.silentPulls === c.silentPulls;
      check(fine && r.backlog <= 2048, `the queue ${c.what}: ${JSON.stringify(r)}`);
    });
    return 'waits for its prime, plays the blocks without a seam at 1, 48/44.1 and 1/2 of their rate, ' +
      'waits again after it ran dry, drops whole blocks beyond its room';
  },

  async 'audio-pause'(browser, site) {
    const page = await browser.newPage();
    await page.emulatePhone();
    await page.beforeEveryDocument(audioStubs());
    const rect = await openPlaying(page, `${site}?level=1`);
    await tapTutorialsAway(page, rect);
    const hold = toPage(rect, holdPoint);
    await page.touch('touchStart', 1, hold.x, hold.y);
    await page.waitFor("railhopPage.audio.state === 'running'", { what: 'the sound after the first touch' });
    await soundPlays(page, 22050, 'the sound while driving');

    // Hidden behind another tab; shown again on the pause panel, still silent until the resume.
    const other = await browser.newPage();
    await browser.send('Target.activateTarget', { targetId: other.targetId });
    await soundHolds(page, 'the page hidden');
    await browser.send('Target.activateTarget', { targetId: page.targetId });
    await page.waitFor("document.visibilityState === 'visible'", { what: 'the page to be shown again' });
    await soundHolds(page, 'shown on the pause panel');
    await page.touch('touchEnd', 1, 0, 0);
    await tapResume(page, rect);
    await page.waitFor("railhopPage.audio.state === 'running'", { what: 'the sound after the resume' });
    await soundPlays(page, 22050, 'the sound after the resume');

    // The pause button, then resume.
    await tapCanvas(page, rect, { x: 540, y: canvasHeight(rect) - 64 });
    await soundHolds(page, 'the pause panel up');
    const resumes = ofKind(await lines(page), 'pause').filter((e) => e.by === 'resume').length;
    await tapCanvas(page, rect, { x: 540, y: canvasHeight(rect) / 2 + 150 });
    await page.waitFor(`railhopPage.trace.filter((l) => l.includes('"by":"resume"')).length > ${resumes}`, { what: 'the second resume' });
    await soundPlays(page, 22050, 'the sound after the second resume');
    const state = await audioState(page);
    check(state.contexts.length === 1, `the resumes made new contexts: ${JSON.stringify(state)}`);
    return `suspended while hidden and on the pause panel (twice), running after each resume; ${state.underruns} underruns`;
  },

  async 'same-wav'(browser, url) {
    const dir = mkdtempSync(join(tmpdir(), 'railhop-native-'));
    try {
      const run = { headless: '', level: '1', input: 'tests/web/scripts/level1-hold.jsonl', seed: '7', seconds: '30' };
      const nativeWav = join(dir, 'mix.wav');
      const args = Object.entries(run).flatMap(([k, v]) => (v === '' ? [`--${k}`] : [`--${k}`, v]));
      execFileSync(options.native, [...args, '--save-dir', join(dir, 'save'), '--audio-out', nativeWav],
        { stdio: ['ignore', 'ignore', 'inherit'] });
      const page = await browser.newPage();
      const query = new URLSearchParams({ ...run, 'save-dir': '/tmp/save', 'audio-out': '/tmp/mix.wav' });
      await page.goto(`${url}?${query.toString().replace('headless=&', 'headless&')}`);
      await page.waitFor("railhopPage.state !== 'loading'", { timeout: 60000, what: 'the run without a window to finish' });
      check(await page.evaluate('railhopPage.exitCode') === 0, 'the run in the page failed', (await page.evaluate('railhopPage.errors')).join('\n'));
      const browserWav = Buffer.from(await page.evaluate(`(() => {
        const bytes = railhopPage.audioMix(); let text = '';
        for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        return btoa(text); })()`), 'base64');
      const native = readFileSync(nativeWav);
      if (!browserWav.equals(native)) {
        let at = 0;
        while (at < native.length && native[at] === browserWav[at]) ++at;
        const where = at < 44 ? 'in the header' : `${((at - 44) / 4 / 44100).toFixed(3)} s into the run`;
        throw new Error(`the mixes differ at byte ${at} of ${native.length} (browser ${browserWav.length}), ${where}`);
      }
      const silent = native.subarray(44).every((b) => b === 0);
      check(!silent, 'the mix is silent');
      return `level 1, 30 s: ${native.length} bytes, identical`;
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  },

  async figures(browser, url) {
    const wasm = readFileSync(join(options.page, 'railhop.wasm'));
    const sizes = ['railhop.wasm', 'railhop.js', 'railhop.data'].map((f) => gzipSync(readFileSync(join(options.page, f)), { level: 9 }).length);
    const page = await browser.newPage();
    await page.emulatePhone({ deviceScaleFactor: Number(process.env.RAILHOP_DPR || 1) });
    // Our code's share of each frame (its frame callback: the step and the GL calls); the
    // rest of a frame is the browser drawing them. The test's own frame counter goes unwrapped.
    await page.beforeEveryDocument(`window.frameWork = []; window.plainFrame = window.requestAnimationFrame.bind(window);
      window.requestAnimationFrame = (f) => plainFrame((t) => { const s = performance.now(); f(t); frameWork.push(performance.now() - s); });`);
    const rect = await openPlaying(page, `${url}?level=1`);
    const startedMs = await page.evaluate('railhopPage.startedAt');
    // The gaps between the next count + 1 frames; the first 150 span the splash and the level's load.
    const frameGaps = (count) => page.evaluate(`new Promise((resolve) => {
      const times = []; const step = (t) => { times.push(t); if (times.length <= ${count}) plainFrame(step); else resolve(times); };
      plainFrame(step); frameWork.length = 0; })`).then((times) => times.slice(1).map((t, i) => t - times[i]));
    const loading = await frameGaps(150);
    await tapTutorialsAway(page, rect);
    // Driving: the frames of five seconds with the hold control held, from half a second on.
    const hold = toPage(rect, holdPoint);
    await page.touch('touchStart', 1, hold.x, hold.y);
    await sleep(500);
    const gaps = (await frameGaps(300)).sort((x, y) => x - y);
    const work = (await page.evaluate('frameWork')).sort((x, y) => x - y);
    await page.touch('touchEnd', 1, 0, 0);
    check(ofKind(await lines(page), 'money').length > 0, 'the train earned nothing while the frames were timed');
    const fps = (gaps.length * 1000) / gaps.reduce((a, b) => a + b, 0);
    const tenth = (ms) => Math.round(ms * 10) / 10;
    const figures = {
      worldScale: await page.evaluate('railhopPage.worldScale'),
      loadMs: Math.round(startedMs), wasmBytes: wasm.length, wasmGzipBytes: sizes[0], jsGzipBytes: sizes[1],
      dataGzipBytes: sizes[2], fps: tenth(fps), slowestFrameMs: tenth(gaps[gaps.length - 1]),
      frameMs99: tenth(gaps[Math.ceil(gaps.length * 0.99) - 1]), slowestLoadingFrameMs: tenth(Math.max(...loading)),
      programFrameMsMedian: tenth(work[Math.floor(work.length / 2)]), programFrameMs90: tenth(work[Math.ceil(work.length * 0.9) - 1]),
      canvas: await page.evaluate("`${document.getElementById('canvas').width}x${document.getElementById('canvas').height}`"),
    };
    check(figures.loadMs < 3000, `the page took ${figures.loadMs} ms to its first frame (the aim is under 3 s)`);
    check(figures.wasmGzipBytes < 3 * 1024 * 1024, `the wasm is ${figures.wasmGzipBytes} bytes gzipped (the aim is under 3 MB)`);
    if (options.report) writeFileSync(options.report, JSON.stringify(figures, null, 2) + '\n');
    check(figures.worldScale >= 0.75, `the world was drawn at ${figures.worldScale} of the screen's pixels (the floor is 0.75)`);
    check(figures.fps >= 59.5 && figures.frameMs99 <= 16.8,
      `level 1 ran at ${figures.fps} fps, 99 % of frames within ${figures.frameMs99} ms (the aim: 59.5 fps, 16.8 ms)`);
    return JSON.stringify(figures);
  },
};

// The sound's first touch, one test per way a browser may offer sound.
for (const c of [
  { name: 'worklet', like: '', path: 'worklet', rate: 44100 },
  { name: 'script-processor', like: 'no-worklet', path: 'script-processor', rate: 44100 },
  { name: 'resampled', like: '48kHz', path: 'worklet', rate: 48000 },
  { name: 'none', like: 'no-webaudio', path: null },
]) tests[`audio-${c.name}`] = (browser, site) => audioUnlock(browser, site, c);

const server = await serveFolder(options.page);
const url = server.url;
let failed = 0;
try {
  for (const name of options.only.split(',')) {
    if (!tests[name]) throw new Error(`no test named ${name}`);
    // Each test in a browser of its own: a fresh profile, so nothing saved leaks between them.
    const browser = await Browser.launch();
    try {
      console.log(`ok   ${name}: ${await tests[name](browser, url)}`);
    } catch (e) {
      ++failed;
      console.log(`FAIL ${name}: ${e.message}`);
    } finally {
      await browser.close();
    }
  }
} finally {
  await server.close();
}
process.exit(failed ? 1 : 0);
