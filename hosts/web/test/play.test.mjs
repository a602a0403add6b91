// Scripts played in the page (window.lunetta.play) against the same scripts
// played by the native headless runner: the page must show what the runner
// shows, within 2 a channel, and log the same events.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { launchBrowser, openGame } from './browser.mjs';
import { decodePng, maxChannelDifference } from './png.mjs';
import { serve } from './serve.mjs';

const ROOT = new URL('../../../', import.meta.url).pathname;
const OUT = process.env.LUNETTA_WEB_OUT ?? path.join(ROOT, 'out/web');
const REPLAY = process.env.LUNETTA_REPLAY ?? path.join(ROOT, 'build/dev/hosts/replay/lunetta-replay');
const TOLERANCE = 2;
// SwiftShader and llvmpipe filter a scaled picture's texels with different
// precision, so where a picture is drawn scaled (most of the princesses, a
// whole screen at 384 x 512) the sharp edges in it come out up to a hundred
// levels apart; a texel-exact frame (the consent card) matches within
// TOLERANCE. Other frames must match within TOLERANCE but for at most
// EDGE_SHARE of their pixels, and every channel must lie within the range the
// runner's frame has within EDGE_REACH pixels, give or take EDGE_SLACK: off
// only as a picture moved by a fraction of a pixel can be. (Pictures shrunk
// to a small fraction, the dress-up room's thumbnails, pick other texels
// outright: up to 18 levels past that range, at a few channels a frame.)
const EDGE_SHARE = 0.02;
const EDGE_REACH = 2;
const EDGE_SLACK = 24;

// Null when `page` is the runner's `native` frame within the rules above;
// otherwise how it is not.
function sameButEdges(page, native) {
  assert.equal(`${page.width}x${page.height}`, `${native.width}x${native.height}`);
  const w = native.width, h = native.height, a = page.rgba, b = native.rgba;
  let off = 0, strayed = 0;
  for (let y = 0; y < h; ++y) {
    for (let x = 0; x < w; ++x) {
      const i = (y * w + x) * 4;
      let far = false;
      for (let k = 0; k < 3; ++k) {
        const v = a[i + k];
        if (Math.abs(v - b[i + k]) <= TOLERANCE) continue;
        far = true;
        let lo = 255, hi = 0;
        for (let yy = Math.max(0, y - EDGE_REACH); yy <= Math.min(h - 1, y + EDGE_REACH); ++yy)
          for (let xx = Math.max(0, x - EDGE_REACH); xx <= Math.min(w - 1, x + EDGE_REACH); ++xx) {
            const n = b[(yy * w + xx) * 4 + k];
            lo = Math.min(lo, n);
            hi = Math.max(hi, n);
          }
        if (v < lo - EDGE_SLACK || v > hi + EDGE_SLACK) ++strayed;
      }
      off += far;
    }
  }
  const share = off / (w * h);
  return share <= EDGE_SHARE && strayed === 0 ? null : { share, strayed };
}

let server, browser, scratch;

before(async () => {
  server = await serve(OUT);
  browser = await launchBrowser();
  scratch = mkdtempSync(path.join(os.tmpdir(), 'lunetta-play-'));
});

after(async () => {
  await browser?.close();
  await server?.close();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

// The runner's outputs for a script, in a folder of their own.
function runNative(name, script) {
  const out = path.join(scratch, name);
  const file = path.join(scratch, `${name}.replay`);
  writeFileSync(file, script);
  execFileSync(REPLAY, ['--out', out, '--data', path.join(out, 'data'), file], { stdio: 'pipe' });
  return out;
}

function events(folder) {
  return readFileSync(path.join(folder, 'events.jsonl'), 'utf8').trim().split('\n').map((l) => JSON.parse(l));
}

// A fresh profile (no saves), the game held at its first tick for the script.
async function freshGame() {
  const context = await browser.createBrowserContext();
  const page = await openGame(context, `${server.url}?hold`);
  page.lunettaContext = context;
  await page.waitForFunction(() => lunetta.packages.loaded === lunetta.packages.total);
  // The store pages the game opens are kept, not opened: a new tab would
  // hide this one, and a hidden page gets no frames.
  await page.evaluate(() => {
    window.opened = [];
    window.open = (...args) => { window.opened.push(args); return null; };
  });
  return page;
}

// The settings lines of a script stored as an earlier run would have left
// them (the runner stores them before its launch): played, in IndexedDB,
// then the page opened again on them.
async function gameWith(settings) {
  const page = await freshGame();
  assert.equal(await play(page, settings), null);
  await page.evaluate(() => lunettaHost.whenSaved());
  await page.reload({ waitUntil: 'load' });
  await page.waitForFunction(() => lunetta.frames > 0 && lunetta.packages.loaded === lunetta.packages.total);
  return page;
}

// Plays a script; null when it ran to its end, or why it did not. Polled:
// a long script outlasts one DevTools call.
async function play(page, script, timeout = 120_000) {
  await page.evaluate((s) => {
    window.played = null;
    lunetta.play(s).then(() => { window.played = { why: null }; }, (e) => { window.played = { why: e.message }; });
  }, script);
  for (const start = Date.now(); Date.now() - start < timeout;) {
    const played = await page.evaluate(() => window.played);
    if (played) return played.why;
    await new Promise((r) => setTimeout(r, 250));
  }
  throw new Error(`the script was still playing after ${timeout} ms`);
}

async function shot(page, name) {
  const url = await page.evaluate((n) => lunetta.shots[n], name);
  assert.ok(url, `no shot ${name}`);
  return decodePng(Buffer.from(url.slice(url.indexOf(',') + 1), 'base64'));
}

function nativeShot(folder, name) {
  return decodePng(readFileSync(path.join(folder, name)));
}

// The spa, princess 2's station 2, with soap drawn over the face (step 2).
const SPA_SETTINGS = 'setting UserConsent true\nsetting level2 1\n';
const SPA_SOAPED = `surface 768 1024
wait 4
tap-node mainscene/button.png
wait 4.5
tap 382 590
wait 0.5
tap-node selection/n-2.png
wait 0.5
tap-node "level selection/2.png"
wait 2.1
expect scene SampleMasking
wait 9
tap-node spa/next.png
wait 0.5
tap-node spa/next.png
wait 6.2
down 384 120
tick
drag 230 420 405 420 8 0.14
drag 405 560 230 560 8 0.14
up 230 560
tick
wait 0.3
`;

test('the consent card, played in the page, is the frame the runner draws', async () => {
  const script = 'surface 384 512\nwait 1\nexpect scene GDPRScene\nshot consent.png\n';
  const native = runNative('consent', script);
  const page = await freshGame();
  assert.equal(await play(page, script), null);
  assert.ok(maxChannelDifference(await shot(page, 'consent.png'), nativeShot(native, 'consent.png')) <= TOLERANCE);
  assert.deepEqual(page.lunettaErrors, []);
  await page.lunettaContext.close();
});

test('a script that fails rejects naming its line', async () => {
  const page = await freshGame();
  assert.equal(await play(page, 'wait 0.1\nexpect scene MainScene\n'),
    'line 2: expect scene MainScene: the running screen is GDPRScene');
  assert.match(await play(page, 'wait 0.1\nfly 3\n'), /^line 2: /);
  await page.lunettaContext.close();
});

test('a context lost with no warning comes back with the same frame and the spa\'s paint', async () => {
  const script = `${SPA_SOAPED}shot before.png\nlose-context\nshot after.png\ndown 384 120\ntick\ndrag 250 640 400 700 8 0.14\nup 400 700\ntick\nshot more.png\n`;
  const native = runNative('loss', SPA_SETTINGS + script);
  const page = await gameWith(SPA_SETTINGS);
  const warnings = [];
  // Chromium's driver notices ("GL Driver Message (..., Performance, ...)")
  // say a read-back stalled, which depends on timing; they are no GL fault.
  page.on('console', (m) => /WebGL|GL error|INVALID/.test(m.text()) &&
    !/\bPerformance\b/.test(m.text()) && warnings.push(m.text()));
  assert.equal(await play(page, script), null);
  const before = await shot(page, 'before.png');
  assert.equal(sameButEdges(before, nativeShot(native, 'before.png')), null, 'before the loss');
  assert.ok(maxChannelDifference(await shot(page, 'after.png'), before) <= TOLERANCE, 'after the loss');
  assert.equal(sameButEdges(await shot(page, 'more.png'), nativeShot(native, 'more.png')), null,
    'painting on after the loss');
  const glError = await page.evaluate(() => document.getElementById('canvas').getContext('webgl').getError());
  assert.equal(glError, 0);
  assert.deepEqual(warnings, []);
  assert.deepEqual(page.lunettaErrors, []);
  await page.lunettaContext.close();
});

test('the demo walk reaches every princess\'s finale in the page as it does natively', { timeout: 900_000 }, async () => {
  const script = readFileSync(path.join(ROOT, 'demo/walk.replay'), 'utf8');
  const native = runNative('walk', script);
  const page = await freshGame();
  assert.equal(await play(page, script, 900_000), null);
  assert.deepEqual(page.lunettaErrors, []);

  // The last flushes' events come once IndexedDB has their files.
  await page.waitForFunction((n) => lunetta.events.length >= n, {}, events(native).length);
  const finales = (await page.evaluate(() => lunetta.events))
    .filter((e) => e.kind === 'scene' && e.name === 'BeachScene');
  assert.equal(finales.length, 3, 'three finales');
  assert.ok((await page.evaluate(() => window.opened)).length > 0, 'the finale\'s store buttons');
  assert.deepEqual(await page.evaluate(() => lunetta.events), events(native));

  const names = readdirSync(native).filter((f) => f.endsWith('.png')).sort();
  assert.ok(names.length > 50);
  const off = [];
  for (const name of names) {
    const d = sameButEdges(await shot(page, name), nativeShot(native, name));
    if (d) off.push(`${name}: ${(d.share * 100).toFixed(2)}% of pixels off, ${d.strayed} channels strayed`);
  }
  assert.deepEqual(off, []);
  await page.lunettaContext.close();
});
