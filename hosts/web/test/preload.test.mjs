// The page on a slow line: the packages after the first are held back by the
// server until the test lets each go. A screen is entered only once the
// packages holding its files are in; until then the old screen keeps
// drawing, and a package a change asks for is fetched ahead of the others.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { launchBrowser, openGame, pause, tapUntil, until } from './browser.mjs';
import { serve } from './serve.mjs';

const OUT = process.env.LUNETTA_WEB_OUT ?? new URL('../../../out/web', import.meta.url).pathname;
const packs = JSON.parse(readFileSync(path.join(OUT, 'assets/packages.json'), 'utf8')).packages;
const urlOf = (name) => 'assets/' + packs.find((p) => p.name === name).url;

// Every package but the first waits at the server for release(name);
// holdBack() starts a test with all of them held again.
let gates = new Map();
let asked = [];  // package URLs in the order the page asked for them
function holdBack() {
  for (const g of gates.values()) g.open();
  gates = new Map();
  asked = [];
  for (const p of packs.slice(1)) {
    let open;
    const opened = new Promise((r) => (open = r));
    gates.set('assets/' + p.url, { opened, open });
  }
}
const release = (...names) => names.forEach((n) => gates.get(urlOf(n)).open());
const releaseAll = () => gates.forEach((g) => g.open());

let server, browser;
before(async () => {
  server = await serve(OUT, {
    hold: (url) => {
      const gate = gates.get(url.slice(1).split('?')[0]);
      if (!gate) return null;
      asked.push(url.slice(1));
      return gate.opened;
    },
  });
  browser = await launchBrowser();
});

after(async () => {
  releaseAll();
  await browser?.close();
  await server?.close();
});

// Whether the screen stays put for `ms` and keeps drawing meanwhile (a
// frozen page draws no frame; a busy machine may draw them slowly).
async function staysOn(page, screen, ms) {
  const before = await page.evaluate(() => lunetta.frames);
  await pause(ms);
  assert.equal(await page.evaluate(() => lunetta.screen), screen);
  await until(page, (b) => lunetta.frames > b + 10, before);
  assert.equal(await page.evaluate(() => lunetta.screen), screen);
}

// What a player would see: the canvas is not one flat colour.
async function showsAPicture(page) {
  const png = await page.screenshot({ encoding: 'base64' });
  assert.ok(png.length > 20_000, 'the frame looks empty');
}

test('each screen waits, the old one drawing, for its packages; one a change asks for comes first', async () => {
  holdBack();
  const context = await browser.createBrowserContext();
  try {
    const page = await openGame(context, server.url);
    await tapUntil(page, 'GDPRView/i_agree.png', () => lunetta.screen === 'MainScene');

    // The title's play button: the selection's package is held back.
    await tapUntil(page, 'mainscene/button.png',
      () => lunetta.events.some((e) => e.kind === 'sound' && e.path === 'sounds/btn_click.wav'));
    await staysOn(page, 'MainScene', 1500);
    await showsAPicture(page);
    release('selection');
    await until(page, () => lunetta.screen === 'SelectionScene');

    // Princess 3 and the map; the background then waits at the sounds.
    release('map');
    await tapUntil(page, 'selection/3.png', () => !!lunetta.where('selection/n-3.png'));
    await tapUntil(page, 'selection/n-3.png', () => lunetta.screen === 'LevelSelection');
    assert.ok(!asked.includes(urlOf('snow')), 'the snow package was asked for before its station was');

    // Her first station is the snow: its packages are asked for at once,
    // ahead of those before them, and the map keeps drawing meanwhile.
    await tapUntil(page, 'level selection/1.png', async () => asked.includes(urlOf('snow')));
    await pause(3000);  // the zoom is over: the change waits now
    // The snow's package and those before it, and nothing after.
    const upToSnow = packs.slice(1, packs.findIndex((p) => p.name === 'snow') + 1);
    assert.deepEqual(new Set(asked), new Set(upToSnow.map((p) => 'assets/' + p.url)));
    await staysOn(page, 'LevelSelection', 1500);
    await showsAPicture(page);
    releaseAll();
    await until(page, () => lunetta.screen === 'SnowScene', undefined, 30_000);

    const missing = await page.evaluate(() => lunetta.events.filter((e) => e.kind === 'missing-asset'));
    assert.deepEqual(missing, []);
    assert.deepEqual(page.lunettaErrors, []);
  } finally {
    await context.close();
  }
});

// The demo walk's start, up to the selection: each screen starts on the tick
// it starts on in lunetta-replay, however late the packages come.
const ROOT = new URL('../../..', import.meta.url).pathname;
const NATIVE = process.env.LUNETTA_NATIVE_BUILD ?? path.join(ROOT, 'build/dev');
const lines = readFileSync(path.join(ROOT, 'demo/walk.replay'), 'utf8').split('\n');
const SCRIPT = lines.slice(0, lines.indexOf('expect scene SelectionScene') + 1).concat('wait 1', '').join('\n');
const scenes = (events) => events.filter((e) => e.kind === 'scene').map((e) => [e.name, e.t]);

function nativeScenes() {
  const dir = mkdtempSync(path.join(os.tmpdir(), 'lunetta-preload-'));
  try {
    writeFileSync(path.join(dir, 'start.replay'), SCRIPT);
    execFileSync(path.join(NATIVE, 'hosts/replay/lunetta-replay'), ['--assets', path.join(NATIVE, 'assets'),
      '--data', path.join(dir, 'data'), '--out', path.join(dir, 'out'), path.join(dir, 'start.replay')],
    { stdio: ['ignore', 'ignore', 'pipe'] });
    return scenes(readFileSync(path.join(dir, 'out/events.jsonl'), 'utf8').split('\n').filter(Boolean).map((l) => JSON.parse(l)));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

test('a script plays the same with its packages late: it starts once they are in', async () => {
  holdBack();
  const context = await browser.createBrowserContext();
  try {
    const page = await openGame(context, server.url + 'index.html?hold');
    await page.evaluate((t) => { window.played = lunetta.play(t).then(() => 'done', (e) => String(e)); }, SCRIPT);
    await pause(1500);
    assert.equal(await page.evaluate(() => lunetta.screen), 'GDPRScene');
    releaseAll();
    assert.equal(await page.evaluate(() => window.played), 'done');
    const events = await page.evaluate(() => lunetta.events);
    assert.deepEqual(events.filter((e) => e.kind === 'missing-asset'), []);
    assert.deepEqual(scenes(events), nativeScenes());
    assert.deepEqual(page.lunettaErrors, []);
  } finally {
    await context.close();
  }
});
