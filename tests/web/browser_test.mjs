// The browser test of the phone page (build/web/page), in Debian's headless chromium:
//   play        a phone with touch: hold the hold control, swipe at the junction; the page's
//               trace shows the train took the branch and earned money; after a reload the
//               saved money is still there
//   damaged     a store that is not a database is set aside and the game starts on defaults
//   same-trace  a run without a window in the page gives the native build's trace, byte for byte
//   figures     load time, wasm size, frame rate while driving (printed, and written with --report)
//
//   node tests/web/browser_test.mjs --page build/web/page --native build/release/railhop
//        [--scene tests/train/scenes/test-level.json] [--input tests/train/scenes/drive-left.jsonl]
//        [--only play,damaged,same-trace,figures] [--report FILE]
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { Browser } from './cdp.mjs';
import { serveFolder } from './static_server.mjs';

const options = {
  page: 'build/web/page', native: 'build/release/railhop', scene: 'tests/train/scenes/test-level.json',
  input: 'tests/train/scenes/drive-left.jsonl', seed: '1', only: 'play,damaged,same-trace,figures', report: '',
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
// pixels from the top-left. The hold control of the levels sits at the bottom middle.
const holdPoint = { x: 540, y: 200 };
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

// Holds the hold control, swipes left with the same finger once the train is rolling, and keeps
// holding until the engine has passed the junction; then lets go.
async function driveThroughJunction(page, rect) {
  const hold = toPage(rect, holdPoint);
  await page.touch('touchStart', 1, hold.x, hold.y);
  await sleep(700);
  const steps = 6;
  for (let i = 1; i <= steps; ++i) {
    await page.touch('touchMove', 1, hold.x - (200 * i / steps) * (rect.width / 1080), hold.y);
    await sleep(16);
  }
  await page.waitFor("railhopPage.trace.some((l) => l.includes('\"kind\":\"junction\"'))", { timeout: 30000, what: 'the engine to pass the junction' });
  await sleep(500);
  await page.touch('touchEnd', 1, 0, 0);
}

async function savesSettled(page) {
  await page.waitFor('railhopPage.saves.pending === 0 && railhopPage.saves.written > 0', { what: 'the saved progress to reach IndexedDB' });
}

const tests = {
  async play(browser, url) {
    const page = await browser.newPage();
    await page.emulatePhone();
    const rect = await openPlaying(page, url);
    await driveThroughJunction(page, rect);
    const trace = await lines(page);
    const junction = ofKind(trace, 'junction')[0];
    check(junction.steering === 'left' && junction.spline === 'Branch',
      `the swipe did not take the branch: ${JSON.stringify(junction)}`);
    const earned = ofKind(trace, 'money').filter((m) => m.source === 'drive');
    check(earned.length > 0, 'holding the control earned no money', trace.map((e) => JSON.stringify(e)).join('\n'));
    const balance = earned[earned.length - 1].balance;
    await savesSettled(page);

    // The next visit: the first money earned adds to what was saved.
    const again = await openPlaying(page, url);
    const hold = toPage(again, holdPoint);
    await page.touch('touchStart', 1, hold.x, hold.y);
    await page.waitFor("railhopPage.trace.some((l) => l.includes('\"kind\":\"money\"'))", { what: 'money after the reload' });
    await page.touch('touchEnd', 1, 0, 0);
    const first = ofKind(await lines(page), 'money')[0];
    check(first.balance - first.amount === balance,
      `after the reload the balance started at ${first.balance - first.amount}, not the saved ${balance}`);
    return `junction ${junction.steering} onto ${junction.spline}, earned up to $${balance}, kept after the reload`;
  },

  async damaged(browser, url) {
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
      const nativeTrace = join(dir, 'trace.jsonl');
      const args = ['--headless', '--scene', options.scene, '--input', options.input, '--seed', options.seed,
        '--seconds', '12', '--save-dir', join(dir, 'save')];
      execFileSync(options.native, [...args, '--trace', nativeTrace], { stdio: ['ignore', 'ignore', 'inherit'] });
      const page = await browser.newPage();
      const query = args.map((a) => (a.startsWith('--') ? `&${a.slice(2)}` : `=${encodeURIComponent(a)}`)).join('').replace(/^&/, '?');
      await page.goto(`${url.split('?')[0]}${query.replace('save-dir=', 'save-dir=')}&trace=${encodeURIComponent('/tmp/trace.jsonl')}`);
      await page.waitFor("railhopPage.state !== 'loading'", { timeout: 60000, what: 'the run without a window to finish' });
      check(await page.evaluate('railhopPage.exitCode') === 0, 'the run in the page failed', (await page.evaluate('railhopPage.errors')).join('\n'));
      const browserText = (await page.evaluate('railhopPage.trace')).map((l) => l + '\n').join('');
      const nativeText = readFileSync(nativeTrace, 'utf8');
      if (browserText !== nativeText) {
        const a = nativeText.split('\n'), b = browserText.split('\n');
        const at = a.findIndex((l, i) => l !== b[i]);
        throw new Error(`the traces differ at line ${at + 1}:\n native:  ${a[at]}\n browser: ${b[at]}`);
      }
      return `${nativeText.split('\n').length - 1} lines, identical`;
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  },

  async figures(browser, url) {
    const wasm = readFileSync(join(options.page, 'railhop.wasm'));
    const sizes = ['railhop.wasm', 'railhop.js', 'railhop.data'].map((f) => gzipSync(readFileSync(join(options.page, f)), { level: 9 }).length);
    const page = await browser.newPage();
    await page.emulatePhone({ deviceScaleFactor: 2 });
    const rect = await openPlaying(page, url);
    const startedMs = await page.evaluate('railhopPage.startedAt');
    const hold = toPage(rect, holdPoint);
    await page.touch('touchStart', 1, hold.x, hold.y);
    const frames = await page.evaluate(`new Promise((resolve) => {
      const times = []; const step = (t) => { times.push(t); if (times.length < 301) requestAnimationFrame(step); else resolve(times); };
      requestAnimationFrame(step); })`);
    await page.touch('touchEnd', 1, 0, 0);
    const gaps = frames.slice(1).map((t, i) => t - frames[i]).sort((x, y) => x - y);
    const fps = (gaps.length * 1000) / (frames[frames.length - 1] - frames[0]);
    const figures = {
      loadMs: Math.round(startedMs), wasmBytes: wasm.length, wasmGzipBytes: sizes[0], jsGzipBytes: sizes[1],
      dataGzipBytes: sizes[2], fps: Math.round(fps * 10) / 10, slowestFrameMs: Math.round(gaps[gaps.length - 1] * 10) / 10,
      canvas: `${Math.round(rect.width * 2)}x${Math.round(rect.height * 2)}`,
    };
    check(figures.loadMs < 3000, `the page took ${figures.loadMs} ms to its first frame (the aim is under 3 s)`);
    check(figures.wasmGzipBytes < 3 * 1024 * 1024, `the wasm is ${figures.wasmGzipBytes} bytes gzipped (the aim is under 3 MB)`);
    if (options.report) writeFileSync(options.report, JSON.stringify(figures, null, 2) + '\n');
    return JSON.stringify(figures);
  },
};

const server = await serveFolder(options.page);
const url = `${server.url}?scene=${encodeURIComponent(options.scene)}&seed=${options.seed}`;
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
