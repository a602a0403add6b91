// The page as a player meets it: real mouse, touch and key events through
// Chromium, the window's size, a hidden tab, a reload, the end of the game.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { launchBrowser, openGame, tapUntil, until } from './browser.mjs';
import { serve } from './serve.mjs';

const OUT = process.env.LUNETTA_WEB_OUT ?? new URL('../../../out/web', import.meta.url).pathname;
const DESIGN = { width: 768, height: 1024 };
let server, browser;

before(async () => {
  server = await serve(OUT);
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await server?.close();
});

// A profile of its own (no saves) on the page, playing in real time.
async function freshPage(viewport = { width: 768, height: 1024, deviceScaleFactor: 1, hasTouch: true }) {
  const context = await browser.createBrowserContext();
  const page = await openGame(context, server.url, { viewport });
  page.lunettaContext = context;
  return page;
}

const onTitle = () => lunetta.screen === 'MainScene';

async function consented(page) {
  await tapUntil(page, 'GDPRView/i_agree.png', onTitle);
}

// The stored file as IndexedDB holds it now.
function storedSettings(page) {
  return page.evaluate(() => new Promise((resolve, reject) => {
    const open = indexedDB.open('lunetta', 1);
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const get = open.result.transaction('files').objectStore('files').get('/data/settings.txt');
      get.onsuccess = () => resolve(get.result ? new TextDecoder().decode(get.result) : null);
      get.onerror = () => reject(get.error);
    };
  }));
}

test('a mouse click and a touch tap each take a screen forward, as touch 0 and a finger of its own', async () => {
  const page = await freshPage();
  await consented(page);
  await tapUntil(page, 'mainscene/button.png', () => lunetta.screen === 'SelectionScene', { how: 'touch' });
  const began = await page.evaluate(() => lunetta.touches.filter((t) => t.phase === 'began').map((t) => t.id));
  assert.equal(began[0], 0, 'the mouse');
  assert.equal(began.at(-1), 1, 'the finger');
  assert.deepEqual(page.lunettaErrors, []);
  await page.lunettaContext.close();
});

test('two fingers reach the game with two ids, each where it touched', async () => {
  const page = await freshPage();
  const cdp = await page.createCDPSession();
  const points = [{ x: 200, y: 300 }, { x: 500, y: 700 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [points[0]] });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: points });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  const touches = await page.evaluate(() => lunetta.touches);
  const rect = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  });
  const began = touches.filter((t) => t.phase === 'began');
  assert.deepEqual(began.map((t) => t.id), [1, 2]);
  began.forEach((t, i) => {
    assert.ok(Math.abs(t.x - (points[i].x - rect.left) / rect.width * DESIGN.width) < 1, `finger ${i + 1} x`);
    assert.ok(Math.abs(t.y - (1 - (points[i].y - rect.top) / rect.height) * DESIGN.height) < 1, `finger ${i + 1} y`);
  });
  assert.deepEqual(touches.filter((t) => t.phase === 'ended').map((t) => t.id).sort(), [1, 2]);
  await page.lunettaContext.close();
});

test('Escape opens the quit dialog; its yes ends the game with a page that offers to play again', async () => {
  const page = await freshPage();
  await consented(page);
  await page.keyboard.press('Escape');
  await until(page, () => lunetta.events.some((e) => e.kind === 'host' && e.arg === 'quit'));
  await tapUntil(page, 'mainscene/yes.png', () => lunetta.ended);
  const shown = await page.evaluate(() => ({
    ended: getComputedStyle(document.getElementById('ended')).display !== 'none',
    stage: getComputedStyle(document.getElementById('stage')).display !== 'none',
  }));
  assert.deepEqual(shown, { ended: true, stage: false });
  await Promise.all([page.waitForNavigation(), page.click('#again')]);
  await until(page, () => lunetta.frames > 0 && lunetta.screen === 'MainScene');
  assert.deepEqual(page.lunettaErrors, []);
  await page.lunettaContext.close();
});

test('the consent and the progress are in IndexedDB when their flush is reported, and a reload keeps them', async () => {
  const page = await freshPage();
  await consented(page);
  await until(page, () => lunetta.events.some((e) => e.op === 'flush' && e.ok));
  assert.match(await storedSettings(page), /"UserConsent" = true/);
  await page.evaluate(() => lunetta.play('setting level2 3\n').then(() => lunettaHost.whenSaved()));
  assert.match(await storedSettings(page), /"level2" = 3/);

  await page.reload({ waitUntil: 'load' });
  await until(page, () => lunetta.screen === 'MainScene');
  await page.evaluate(() => lunetta.play('settings now.json\n'));
  const now = JSON.parse(await page.evaluate(() => lunetta.outputs['now.json']));
  assert.equal(now.UserConsent, true);
  assert.equal(now.level2, 3);
  await page.lunettaContext.close();
});

test('a hidden page pauses the music, flushes the store and stops drawing; shown again it goes on', async () => {
  const page = await freshPage();
  await consented(page);
  await until(page, () => lunetta.music.playing);
  const setHidden = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { value: h, configurable: true });
    Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  const flushes = () => page.evaluate(() => lunetta.events.filter((e) => e.op === 'flush' && e.ok).length);
  const before = await flushes();
  await setHidden(true);
  await until(page, (n) => lunetta.events.filter((e) => e.op === 'flush' && e.ok).length > n, before);
  const events = await page.evaluate(() => lunetta.events.map((e) => e.op));
  assert.ok(events.lastIndexOf('pauseMusic') < events.lastIndexOf('flush'), 'paused, then flushed');
  assert.equal(await page.evaluate(() => lunetta.music.playing), false);
  const frames = await page.evaluate(() => lunetta.frames);
  await new Promise((r) => setTimeout(r, 300));
  assert.equal(await page.evaluate(() => lunetta.frames), frames, 'nothing drawn while hidden');
  assert.ok(await storedSettings(page));

  await setHidden(false);
  await until(page, () => lunetta.music.playing);
  await until(page, (n) => lunetta.frames > n, frames);
  await page.lunettaContext.close();
});

test('web pages open in a new tab without an opener; store links open the store\'s web page', async () => {
  const page = await freshPage();
  await consented(page);
  await page.evaluate(() => {
    window.opened = [];
    window.open = (...args) => { window.opened.push(args); return null; };
  });
  await tapUntil(page, 'mainscene/b3.png', () => window.opened.length === 1);
  await tapUntil(page, 'mainscene/moregames.png', () => window.opened.length === 2);
  assert.deepEqual(await page.evaluate(() => window.opened), [
    ['https://play.google.com/store/apps/details?id=com.quillmoth.lunetta', '_blank', 'noopener'],
    ['https://play.google.com/store/search?q=pub:Quillmoth', '_blank', 'noopener'],
  ]);
  // Only web addresses leave the game.
  const cases = [
    ['https://example.org/privacy', 'https://example.org/privacy'],
    ['javascript:alert(1)', null],
    ['file:///etc/passwd', null],
    ['market://launch?id=x', null],
  ];
  for (const [url, want] of cases)
    assert.equal(await page.evaluate((u) => lunettaHost.browserUrl(u), url), want, url);
  await page.lunettaContext.close();
});

test('the canvas is 3:4, centred and letterboxed at any window size, at the device\'s pixel density', async () => {
  const page = await freshPage();
  const viewports = [
    { width: 390, height: 844, deviceScaleFactor: 3 },   // a phone upright
    { width: 1280, height: 600, deviceScaleFactor: 1 },  // a laptop
    { width: 768, height: 1024, deviceScaleFactor: 2 },  // a tablet
  ];
  for (const v of viewports) {
    await page.setViewport(v);
    await until(page, (w) => Math.round(document.getElementById('canvas').getBoundingClientRect().width) === w,
      Math.round(Math.min(v.width, v.height * 3 / 4)));
    const got = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      const r = c.getBoundingClientRect();
      return { left: r.left, top: r.top, width: r.width, height: r.height, pw: c.width, ph: c.height };
    });
    const name = `${v.width}x${v.height}@${v.deviceScaleFactor}`;
    assert.ok(Math.abs(got.width / got.height - 0.75) < 0.005, `${name}: 3:4`);
    assert.ok(Math.abs(got.left * 2 + got.width - v.width) < 1.5, `${name}: centred across`);
    assert.ok(Math.abs(got.top * 2 + got.height - v.height) < 1.5, `${name}: centred down`);
    assert.equal(got.pw, Math.round(got.width * v.deviceScaleFactor), `${name}: pixels across`);
    assert.equal(got.ph, Math.round(got.height * v.deviceScaleFactor), `${name}: pixels down`);
  }
  const frames = await page.evaluate(() => lunetta.frames);
  await until(page, (n) => lunetta.frames > n + 5, frames);
  assert.deepEqual(page.lunettaErrors, []);
  await page.lunettaContext.close();
});
