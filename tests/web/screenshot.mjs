// The README's picture of the game in the browser: level 1 on a 390 x 844 phone (device-pixel
// ratio 2) from a fresh save, the tutorials tapped away and the train driven for a few seconds.
//   node tests/web/screenshot.mjs --page build/web/page --out docs/web-level1.png
import { writeFileSync } from 'node:fs';
import { Browser } from './cdp.mjs';
import { serveFolder } from './static_server.mjs';

const args = Object.fromEntries(process.argv.slice(2).join(' ').split('--').filter(Boolean).map((a) => a.trim().split(' ')));
const server = await serveFolder(args.page || 'build/web/page');
const browser = await Browser.launch();
try {
  const page = await browser.newPage();
  await page.emulatePhone({ deviceScaleFactor: 2 });
  await page.goto(`${server.url}?level=1`);
  await page.waitFor("railhopPage.state === 'playing'", { what: 'the game to start' });
  for (const panel of ['tut1', 'tut2']) {
    await page.waitFor(`railhopPage.trace.some((l) => l.includes('"name":"${panel}","shown":true'))`, { what: panel });
    await page.touch('touchStart', 7, 195, 422);
    await page.touch('touchEnd', 7, 0, 0);
  }
  await page.touch('touchStart', 1, 195, 600);
  await new Promise((r) => setTimeout(r, Number(args.seconds || 4) * 1000));
  writeFileSync(args.out || 'web-level1.png', await page.screenshot());
  await page.touch('touchEnd', 1, 0, 0);
} finally {
  await browser.close();
  await server.close();
}
