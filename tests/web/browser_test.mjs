// The page in Debian's headless Chromium: it loads, draws its first frame like the desktop
// `shot` of the same park and size, walks when dragged, keeps the walk over a reload, and logs
// no error. Prints the time to the first frame and the frames per second.
//   node browser_test.mjs WEB_DIR [DESKTOP_SHOT.png]
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import puppeteer from 'puppeteer-core';
import { serve } from './serve.mjs';  // copied beside this file with node_modules

const [webDir, desktopShot] = process.argv.slice(2);
const W = 480, H = 800;
const failures = [];
const check = (ok, what) => {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
};

function chromium() {
  for (const name of ['chromium', 'chromium-browser', 'chromium-headless-shell']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch {}
  }
  throw new Error('no chromium on PATH (apt-get install chromium)');
}

// Mean absolute difference of two PNG pictures (0..255 per channel), worked out in the page.
async function difference(page, a, b) {
  return page.evaluate(async (a, b) => {
    const load = (src) => new Promise((ok, fail) => {
      const img = new Image();
      img.onload = () => ok(img);
      img.onerror = () => fail(new Error('cannot decode a picture'));
      img.src = src;
    });
    const [ia, ib] = await Promise.all([load(a), load(b)]);
    const w = Math.min(ia.width, ib.width), h = Math.min(ia.height, ib.height);
    const px = (img) => {
      const c = document.createElement('canvas');
      c.width = w; c.height = h;
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0, w, h);
      return g.getImageData(0, 0, w, h).data;
    };
    const pa = px(ia), pb = px(ib);
    let sum = 0;
    for (let i = 0; i < pa.length; i += 4)
      sum += Math.abs(pa[i] - pb[i]) + Math.abs(pa[i + 1] - pb[i + 1]) + Math.abs(pa[i + 2] - pb[i + 2]);
    return sum / (w * h * 3);
  }, a, b);
}

const shot = async (page) => 'data:image/png;base64,' + (await page.screenshot({ encoding: 'base64' }));

const profile = mkdtempSync(join(tmpdir(), 'jp-browser-'));
const server = await serve(webDir);
const url = `http://127.0.0.1:${server.address().port}/index.html`;
const browser = await puppeteer.launch({
  executablePath: chromium(),
  headless: true,
  userDataDir: profile,
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
         '--autoplay-policy=no-user-gesture-required', `--window-size=${W},${H}`],
});
try {
  const page = await browser.newPage();
  await page.setViewport({ width: W, height: H, deviceScaleFactor: 1, hasTouch: false });
  const errors = [];
  page.on('console', (m) => {
    if (m.type() === 'error') errors.push(m.text());
    if (m.type() === 'error' || m.type() === 'warn' || process.env.JP_BROWSER_LOG) console.log(`page ${m.type()}: ${m.text()}`);
  });
  page.on('pageerror', (e) => errors.push(String(e)));

  const firstFrame = async () => {
    await page.waitForFunction(() => window.jpFirstFrameMs !== undefined, { timeout: 60000 });
    return page.evaluate(() => window.jpFirstFrameMs);
  };
  await page.goto(url, { waitUntil: 'load' });
  const ms = await firstFrame();
  console.log(`time to first frame: ${ms.toFixed(0)} ms`);
  // Let the park settle: the camera's first move and the opening popups.
  await new Promise((r) => setTimeout(r, 3000));
  const fps = await page.evaluate(() => new Promise((ok) => {
    let n = 0;
    const t0 = performance.now();
    const tick = () => (++n, performance.now() - t0 < 3000 ? requestAnimationFrame(tick) : ok(n * 1000 / (performance.now() - t0)));
    requestAnimationFrame(tick);
  }));
  console.log(`frames per second in headless chromium: ${fps.toFixed(1)}`);
  const settled = await shot(page);

  if (desktopShot && existsSync(desktopShot)) {
    const desktop = 'data:image/png;base64,' + readFileSync(desktopShot).toString('base64');
    const d = await difference(page, settled, desktop);
    console.log(`mean difference from the desktop shot: ${d.toFixed(1)} of 255`);
    check(d < 25, 'the first frames look like the desktop shot of the same park and size');
  }

  // The daily reward's calendar opens on a day whose reward is not claimed yet: tap its claim,
  // then the Ok of the reward that follows.
  const button = (name) => page.evaluate((n) => Module.ccall('jp_web_button_center', 'string', ['string'], [n]), name);
  const tap = async (name) => {
    const at = await button(name);
    if (!at) return false;
    const [x, y] = at.split(',').map(Number);
    await page.mouse.click(x, y, { delay: 80 });
    await new Promise((r) => setTimeout(r, 800));
    return true;
  };
  check(await tap('Claim'), "the daily reward's claim button is on screen");
  check((await button('Claim')) === '', 'claiming closes the calendar');
  await tap('Ok');
  await new Promise((r) => setTimeout(r, 500));
  const start = await shot(page);

  // Drag from the middle towards the top of the screen for a second and a half: the player walks
  // and the camera follows, so the picture moves.
  await page.mouse.move(W / 2, H / 2);
  await page.mouse.down();
  for (let i = 1; i <= 30; ++i) {
    await page.mouse.move(W / 2, H / 2 - 4 * i);
    await new Promise((r) => setTimeout(r, 50));
  }
  await new Promise((r) => setTimeout(r, 300));
  await page.mouse.up();
  await new Promise((r) => setTimeout(r, 1500));
  const walked = await shot(page);
  const moved = await difference(page, start, walked);
  console.log(`picture change after the drag: ${moved.toFixed(1)} of 255`);
  check(moved > 2, 'dragging walks the character');

  // Leaving the page writes the save to IndexedDB; the reloaded page starts where the player was.
  await page.evaluate(() => document.dispatchEvent(new Event('visibilitychange')));
  await page.evaluate(() => { window.dispatchEvent(new Event('pagehide')); });
  await new Promise((r) => setTimeout(r, 1500));
  await page.reload({ waitUntil: 'load' });
  await firstFrame();
  await new Promise((r) => setTimeout(r, 4500));
  const reloaded = await shot(page);
  const toWalked = await difference(page, reloaded, walked), toStart = await difference(page, reloaded, start);
  console.log(`after the reload: ${toWalked.toFixed(1)} from the walked picture, ${toStart.toFixed(1)} from the first one`);
  check(toWalked < toStart, 'the reloaded page keeps the position the player walked to');
  check((await button('Claim')) === '', "the reloaded page keeps today's reward claimed");

  // A second tab on the same save is refused with a message.
  const second = await browser.newPage();
  await second.setViewport({ width: W, height: H });
  await second.goto(url, { waitUntil: 'load' });
  await new Promise((r) => setTimeout(r, 2000));
  const text = await second.evaluate(() => document.getElementById('status').textContent);
  check(/already open in another tab/.test(text), 'a second tab on the same save is refused');
  await second.close();

  for (const e of errors) console.log(`console error: ${e}`);
  check(errors.length === 0, 'no error in the browser console');
} finally {
  await browser.close();
  server.close();
  rmSync(profile, { recursive: true, force: true });
}
if (failures.length) {
  console.log(`browser test: ${failures.length} failed`);
  process.exit(1);
}
console.log('browser test: passed');
