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
// precision, so where a picture is drawn scaled (the princesses, most of a
// screen at 384 x 512) its sharp edges differ by up to a few dozen levels;
// texel-exact frames (the consent card) match within TOLERANCE. Other frames
// must match within TOLERANCE everywhere but on such edges.
const EDGE_SHARE = 0.01;
const EDGE_WORST = 64;

// How far two frames are apart: the worst channel, and the share of pixels
// off by more than TOLERANCE.
function apart(a, b) {
  assert.equal(`${a.width}x${a.height}`, `${b.width}x${b.height}`);
  let worst = 0, off = 0;
  for (let i = 0; i < a.rgba.length; i += 4) {
    let d = 0;
    for (let k = 0; k < 3; ++k) d = Math.max(d, Math.abs(a.rgba[i + k] - b.rgba[i + k]));
    worst = Math.max(worst, d);
    off += d > TOLERANCE;
  }
  return { worst, share: off / (a.width * a.height) };
}

function sameButEdges(a, b) {
  const d = apart(a, b);
  return d.share <= EDGE_SHARE && d.worst <= EDGE_WORST ? null : d;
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
  return page;
}

// The settings lines of a script stored as an earlier run would have left
// them (the runner stores them before its launch): played, in IndexedDB,
// then the page opened again on them.
async function gameWith(settings) {
  const page = await freshGame();
  assert.equal(await play(page, settings), null);
  const lines = settings.trim().split('\n').length;
  await page.waitForFunction((n) => lunetta.events.filter((e) => e.op === 'flush' && e.ok).length === n, {}, lines);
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
  page.on('console', (m) => /WebGL|GL error|INVALID/.test(m.text()) && warnings.push(m.text()));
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

  const finales = (await page.evaluate(() => lunetta.events))
    .filter((e) => e.kind === 'scene' && e.name === 'BeachScene');
  assert.equal(finales.length, 3, 'three finales');
  assert.deepEqual(await page.evaluate(() => lunetta.events), events(native));

  const names = readdirSync(native).filter((f) => f.endsWith('.png')).sort();
  assert.ok(names.length > 50);
  const off = [];
  for (const name of names) {
    const d = sameButEdges(await shot(page, name), nativeShot(native, name));
    if (d) off.push(`${name}: worst ${d.worst}, ${(d.share * 100).toFixed(2)}% of pixels off`);
  }
  assert.deepEqual(off, []);
  await page.lunettaContext.close();
});
