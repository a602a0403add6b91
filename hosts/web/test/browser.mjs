// Debian's Chromium, headless, driven through the DevTools protocol.
//
//   const browser = await launchBrowser();
//   const page = await openGame(browser, server.url);   // waits for window.lunetta
//   ...
//   await browser.close();
import { mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

export const CHROMIUM = process.env.LUNETTA_CHROMIUM ?? '/usr/bin/chromium';

// The flags, apart from the profile folder. No display here: WebGL runs on
// SwiftShader through ANGLE, which Chromium 156 uses only when told it may.
export function chromiumArgs({ root = process.getuid?.() === 0 } = {}) {
  return [
    '--headless=new',
    '--use-angle=swiftshader',
    '--enable-unsafe-swiftshader',
    '--ignore-gpu-blocklist',
    // Nothing but the page's own requests: no updates, sync, metrics or field trials.
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-domain-reliability',
    '--disable-sync',
    '--disable-default-apps',
    '--disable-client-side-phishing-detection',
    '--disable-field-trial-config',
    '--no-first-run',
    '--no-default-browser-check',
    '--no-pings',
    '--metrics-recording-only',
    // Steady frames in a page nobody looks at.
    '--disable-background-timer-throttling',
    '--disable-renderer-backgrounding',
    '--disable-backgrounding-occluded-windows',
    '--mute-audio',
    '--autoplay-policy=user-gesture-required',
    // Chromium's sandbox refuses to start as root; anyone else keeps it.
    ...(root ? ['--no-sandbox'] : []),
  ];
}

export async function launchBrowser({ width = 768, height = 1024, args = [] } = {}) {
  const profile = mkdtempSync(path.join(os.tmpdir(), 'lunetta-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: CHROMIUM,
    headless: true,
    userDataDir: profile,
    args: [...chromiumArgs(), `--window-size=${width},${height}`, ...args],
    defaultViewport: { width, height, deviceScaleFactor: 1 },
    protocolTimeout: 120_000,
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    try {
      await close();
    } finally {
      rmSync(profile, { recursive: true, force: true });
    }
  };
  return browser;
}

// A new tab on the game; its console errors and page errors are kept in
// page.lunettaErrors. Resolves once the page's automation object is there.
export async function openGame(browser, url, { timeout = 60_000, viewport } = {}) {
  const page = await browser.newPage();
  if (viewport) await page.setViewport(viewport);
  page.lunettaErrors = [];
  page.on('console', (m) => {
    if (m.type() === 'error') page.lunettaErrors.push(m.text());
  });
  page.on('pageerror', (e) => page.lunettaErrors.push(String(e)));
  await page.goto(url, { waitUntil: 'load', timeout });
  await page.waitForFunction(() => window.lunetta && window.lunetta.frames > 0, { timeout });
  return page;
}

export const pause = (ms) => new Promise((r) => setTimeout(r, ms));

// Waits until `fn(arg)` holds in the page, polled every 50 ms.
export function until(page, fn, arg, timeout = 20_000) {
  return page.waitForFunction(fn, { timeout, polling: 50 }, arg);
}

// Taps the node showing `image` (a mouse click, or a touch with
// how: 'touch') until `done` holds, in the page or, for an async function,
// here: a button answers only once its screen's entrance is over.
export async function tapUntil(page, image, done, { how = 'mouse', timeout = 20_000 } = {}) {
  const holds = async () => (done.constructor.name === 'AsyncFunction' ? done() : page.evaluate(done));
  for (const start = Date.now(); Date.now() - start < timeout;) {
    const at = await page.evaluate((i) => lunetta.where(i), image);
    if (at) {
      if (how === 'touch') await page.touchscreen.tap(at.x, at.y);
      else await page.mouse.click(at.x, at.y);
      for (const tapped = Date.now(); Date.now() - tapped < 700; await pause(50))
        if (await holds()) return;
    } else {
      await pause(100);
    }
  }
  throw new Error(`tapping ${image} did not get there`);
}
