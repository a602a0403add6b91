// The harness itself: Debian's Chromium starts headless with WebGL on
// SwiftShader, loads out/web/ from the loopback server and shows the game's
// first frame, with no error on the page.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { launchBrowser } from './browser.mjs';
import { decodePng } from './png.mjs';
import { serve } from './serve.mjs';

const OUT = process.env.LUNETTA_WEB_OUT ?? new URL('../../../out/web', import.meta.url).pathname;
let server, browser;

before(async () => {
  server = await serve(OUT);
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await server?.close();
});

test('the page draws its first frame through WebGL 1 on SwiftShader', async () => {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => m.type() === 'error' && !/favicon/.test(m.location()?.url ?? '') && errors.push(m.text()));
  await page.goto(server.url, { waitUntil: 'load' });

  const gl = await page.evaluate(() => {
    const c = document.createElement('canvas').getContext('webgl');
    const info = c && c.getExtension('WEBGL_debug_renderer_info');
    return c && { renderer: info ? c.getParameter(info.UNMASKED_RENDERER_WEBGL) : c.getParameter(c.RENDERER) };
  });
  assert.ok(gl, 'no WebGL in this Chromium');
  assert.match(gl.renderer, /SwiftShader/i);

  // The consent card is light in the middle of a dark page: poll the screen until it shows.
  let centre = null;
  for (const start = Date.now(); Date.now() - start < 30_000;) {
    const shot = decodePng(await page.screenshot({ type: 'png' }));
    const i = ((shot.height >> 1) * shot.width + (shot.width >> 1)) * 4;
    centre = [...shot.rgba.subarray(i, i + 3)];
    if (centre.every((v) => v > 128)) break;
    await new Promise((r) => setTimeout(r, 250));
  }
  assert.ok(centre.every((v) => v > 128), `the middle of the page stayed ${centre}`);
  assert.deepEqual(errors, []);
  await page.close();
});

// emcc builds throw-only code unless told otherwise, and then a failed
// allocation aborts the page instead of reaching the engine's handlers; the
// glue that matches a throw with its catch is there only when catching is on.
test('the module catches C++ exceptions', () => {
  assert.match(readFileSync(path.join(OUT, 'lunetta.js'), 'utf8'), /__cxa_find_matching_catch/);
});
