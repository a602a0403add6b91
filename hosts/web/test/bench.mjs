// The browser build's sizes and speed (a benchmark, not a test): `make bench-web`.
//
//  - lunetta.wasm, lunetta.js and each asset package, as served and gzipped;
//  - the first frame after navigation on loopback, and throttled by DevTools
//    to 20 and 5 Mbit/s with 40 ms latency (a fresh profile each time, so
//    nothing comes from the cache);
//  - each screen's frame time (the browser's frame callback, where the game
//    ticks and draws), median and worst, reaching the screens with a replay
//    script (BENCH_SCRIPT, demo/walk.replay unless told; BENCH_SCREENS=0
//    leaves this out).
import { readdirSync, readFileSync, statSync } from 'node:fs';
import path from 'node:path';
import { gzipSync } from 'node:zlib';
import { launchBrowser } from './browser.mjs';
import { serve } from './serve.mjs';

const here = path.dirname(new URL(import.meta.url).pathname);
const OUT = process.env.LUNETTA_WEB_OUT ?? path.join(here, '../../../out/web');
const SCRIPT = process.env.BENCH_SCRIPT ?? path.join(here, '../../../demo/walk.replay');
const kib = (n) => `${(n / 1024).toFixed(1)} KiB`;

function sizes() {
  const rows = [];
  const add = (file) => {
    const bytes = readFileSync(file);
    rows.push([path.relative(OUT, file), bytes.length, gzipSync(bytes, { level: 9 }).length]);
  };
  for (const f of readdirSync(OUT)) if (statSync(path.join(OUT, f)).isFile()) add(path.join(OUT, f));
  for (const f of readdirSync(path.join(OUT, 'assets')).sort()) add(path.join(OUT, 'assets', f));
  console.log('file                          served      gzipped');
  for (const [f, raw, gz] of rows) console.log(`${f.padEnd(28)} ${kib(raw).padStart(11)} ${kib(gz).padStart(11)}`);
  const total = (pick) => rows.filter(([f]) => pick(f)).reduce((a, r) => [a[0] + r[1], a[1] + r[2]], [0, 0]);
  const [aRaw, aGz] = total((f) => f.startsWith('assets/'));
  console.log(`assets in all                ${kib(aRaw).padStart(11)} ${kib(aGz).padStart(11)}`);
  // What the first frame waits for: the page, its scripts, the module and the first package.
  const index = JSON.parse(readFileSync(path.join(OUT, 'assets/packages.json'), 'utf8'));
  const first = `assets/${index.packages[0].url}`;
  const [fRaw, fGz] = total((f) => !f.startsWith('assets/') || f === first || f === 'assets/packages.json');
  console.log(`first screen's transfer      ${kib(fRaw).padStart(11)} ${kib(fGz).padStart(11)}  (wasm, js, page, index, ${first})`);
  console.log('(the test server, like most static hosts, gzips .wasm, .js, .html and .json; the packages go as they are)');
}

// Milliseconds from navigation to the first frame the game drew, in a new
// browser context (no cache, no saves) of a browser already running with its
// GPU process up, as a visitor's browser is. SwiftShader's first WebGL
// context in a fresh browser costs about half a second more; `cold` measures
// that too.
async function firstFrame(browser, url, network) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    const cdp = await page.createCDPSession();
    await cdp.send('Network.enable');
    await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
    if (network) await cdp.send('Network.emulateNetworkConditions', { offline: false, ...network });
    await page.goto(url, { waitUntil: 'domcontentloaded', timeout: 120_000 });
    await page.waitForFunction(() => window.lunetta && window.lunetta.frames > 0, { timeout: 120_000, polling: 'raf' });
    return await page.evaluate(() => {
      const nav = performance.getEntriesByType('navigation')[0];
      return (window.lunetta.firstFrameAt ?? performance.now()) - (nav ? nav.startTime : 0);
    });
  } finally {
    await context.close();
  }
}

async function warmBrowser() {
  const browser = await launchBrowser();
  const page = await browser.newPage();
  await page.evaluate(() => document.createElement('canvas').getContext('webgl'));
  await page.close();
  return browser;
}

// Plays `text` in the page and waits for its end without holding one
// protocol call open for minutes.
async function playScript(page, text) {
  await page.evaluate((t) => {
    window.lunettaBench = { done: false, error: null };
    window.lunetta.play(t).then(() => (window.lunettaBench.done = true),
      (e) => Object.assign(window.lunettaBench, { done: true, error: String(e) }));
  }, text);
  while (!(await page.evaluate(() => window.lunettaBench.done))) await new Promise((r) => setTimeout(r, 500));
  const failed = await page.evaluate(() => window.lunettaBench.error);
  if (failed) throw new Error(failed);
}

// Each screen's frames at the game's own pace (one tick, one draw and the
// wait for it a browser frame, about): the walk is played up to the screen's first
// "expect scene" line and a second more, in a fresh browser context; then
// three seconds of frame callbacks on that screen are timed.
async function screenTimes(browser, url) {
  const lines = readFileSync(SCRIPT, 'utf8').split('\n');
  const firstLine = new Map();
  lines.forEach((l, i) => {
    const m = /^expect scene (\S+)/.exec(l.trim());
    if (m && !firstLine.has(m[1])) firstLine.set(m[1], i);
  });
  console.log('screen                frames   median ms   worst ms');
  for (const [screen, at] of firstLine) {
    const context = await browser.createBrowserContext();
    try {
      const page = await context.newPage();
      await page.evaluateOnNewDocument(() => {
        const raf = window.requestAnimationFrame.bind(window);
        window.lunettaFrameTimes = null;
        let gl = null;
        window.requestAnimationFrame = (cb) => raf((t) => {
          const start = performance.now();
          cb(t);
          // One pixel read back waits for SwiftShader to finish the frame, so
          // the time holds the drawing and not only the commands handed over.
          gl = gl || document.getElementById('canvas')?.getContext('webgl');
          if (gl && window.lunettaFrameTimes) gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(4));
          const times = window.lunettaFrameTimes;
          if (times) times.push([window.lunetta ? window.lunetta.screen : '', performance.now() - start]);
        });
      });
      await page.goto(url + '?hold', { waitUntil: 'load' });
      // Started, and (until screens wait for their own packages) every package in.
      await page.waitForFunction(() => window.lunetta && window.lunetta.frames > 0 &&
        (!window.lunetta.packages || window.lunetta.packages.loaded === window.lunetta.packages.total), { timeout: 120_000 });
      await playScript(page, lines.slice(0, at + 1).concat(['wait 1']).join('\n') + '\n');
      await page.evaluate(() => (window.lunettaFrameTimes = []));
      await new Promise((r) => setTimeout(r, 3000));
      const list = (await page.evaluate(() => window.lunettaFrameTimes))
        .filter(([s]) => s === screen).map(([, ms]) => ms).sort((a, b) => a - b);
      if (!list.length) {
        console.log(`${screen.padEnd(20)}  (left the screen before it was timed)`);
        continue;
      }
      console.log(`${screen.padEnd(20)} ${String(list.length).padStart(7)} ${list[list.length >> 1].toFixed(2).padStart(11)} ${list[list.length - 1].toFixed(2).padStart(10)}`);
    } catch (e) {
      console.log(`${screen.padEnd(20)}  not reached: ${e.message}`);
    } finally {
      await context.close();
    }
  }
}

sizes();
const server = await serve(OUT);
try {
  const mbit = (n) => (n * 1_000_000) / 8;
  const cold = await launchBrowser();
  try {
    console.log(`first frame, loopback, a browser just started: ${((await firstFrame(cold, server.url, null)) / 1000).toFixed(2)} s`);
  } finally {
    await cold.close();
  }
  const browser = await warmBrowser();
  try {
    for (const [name, network] of [
      ['loopback', null],
      ['20 Mbit/s, 40 ms', { latency: 40, downloadThroughput: mbit(20), uploadThroughput: mbit(5) }],
      ['5 Mbit/s, 40 ms', { latency: 40, downloadThroughput: mbit(5), uploadThroughput: mbit(1) }],
    ]) {
      const runs = [];
      for (let i = 0; i < 5; ++i) runs.push(await firstFrame(browser, server.url, network));
      runs.sort((a, b) => a - b);
      console.log(`first frame, ${name}: median ${(runs[2] / 1000).toFixed(2)} s (${runs.map((r) => (r / 1000).toFixed(2)).join(', ')})`);
    }
    if (process.env.BENCH_SCREENS !== '0') await screenTimes(browser, server.url);
  } finally {
    await browser.close();
  }
} finally {
  await server.close();
}
