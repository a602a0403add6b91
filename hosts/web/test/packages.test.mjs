// The asset packages: the first one alone carries the consent card, the title
// and its quit dialog (the first frame waits for nothing else), each screen's
// files come in its package or an earlier one, and together they hold the
// asset set as it is, byte for byte.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';

const here = path.dirname(new URL(import.meta.url).pathname);
const ROOT = path.join(here, '../../..');
const OUT = process.env.LUNETTA_WEB_OUT ?? path.join(ROOT, 'out/web');
const NATIVE = process.env.LUNETTA_NATIVE_BUILD ?? path.join(ROOT, 'build/dev');

const index = JSON.parse(readFileSync(path.join(OUT, 'assets/packages.json'), 'utf8'));

function unpack(pkg, into) {
  const bytes = readFileSync(path.join(OUT, 'assets', pkg.url));
  assert.equal(bytes.length, pkg.bytes, pkg.url);
  for (const f of pkg.files) {
    const to = path.join(into, f.path);
    mkdirSync(path.dirname(to), { recursive: true });
    writeFileSync(to, bytes.subarray(f.offset, f.offset + f.size));
  }
}

test('the packages hold every asset once, as the native build drew it', () => {
  const seen = new Set();
  for (const pkg of index.packages)
    for (const f of pkg.files) {
      assert.ok(!seen.has(f.path), `${f.path} is in two packages`);
      seen.add(f.path);
    }
  const stamp = readFileSync(path.join(NATIVE, 'assets.stamp'), 'utf8').split('\n').filter(Boolean);
  assert.deepEqual([...seen].sort(), [...new Set(stamp)].sort());
  const dir = mkdtempSync(path.join(os.tmpdir(), 'lunetta-packages-'));
  try {
    for (const pkg of index.packages) unpack(pkg, dir);
    for (const f of seen)
      assert.ok(readFileSync(path.join(dir, f)).equals(readFileSync(path.join(NATIVE, 'assets', f))), f);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

test('the first package alone plays the consent card, the title and its quit dialog', () => {
  const dir = mkdtempSync(path.join(os.tmpdir(), 'lunetta-first-'));
  try {
    unpack(index.packages[0], path.join(dir, 'assets'));
    const script = [
      'surface 768 1024', 'wait 1', 'expect scene GDPRScene', 'tap-node GDPRView/i_agree.png',
      'expect scene MainScene', 'wait 4', 'back', 'wait 0.5', 'tap-node mainscene/no.png', 'wait 0.5',
    ].join('\n');
    writeFileSync(path.join(dir, 'first.replay'), script + '\n');
    execFileSync(path.join(NATIVE, 'hosts/replay/lunetta-replay'),
      ['--assets', path.join(dir, 'assets'), '--data', path.join(dir, 'data'), '--out', path.join(dir, 'out'),
        path.join(dir, 'first.replay')], { stdio: ['ignore', 'ignore', 'pipe'] });
    const missing = readFileSync(path.join(dir, 'out/events.jsonl'), 'utf8').split('\n').filter(Boolean)
      .map((l) => JSON.parse(l)).filter((e) => e.kind === 'missing-asset').map((e) => e.path);
    assert.deepEqual(missing, []);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

// make web writes the lists where the game has them (Classes/ScreenAssets.h).
const LISTS = path.join(NATIVE, 'screen-assets.tsv');

test('a screen is ready once its package and those before it are in', {
  skip: !existsSync(path.join(ROOT, 'Classes/ScreenAssets.h')) && 'the game lists no screen files yet',
}, () => {
  const needs = new Map();
  for (const line of readFileSync(LISTS, 'utf8').split('\n').filter(Boolean)) {
    const [screen, file] = line.split('\t');
    needs.set(screen, [...(needs.get(screen) ?? []), file]);
  }
  const have = new Set();
  const served = new Set();
  for (const pkg of index.packages) {
    for (const f of pkg.files) have.add(f.path);
    for (const screen of pkg.screens) {
      served.add(screen);
      for (const f of needs.get(screen) ?? []) assert.ok(have.has(f), `${screen} needs ${f}, which comes after ${pkg.url}`);
    }
  }
  assert.deepEqual([...needs.keys()].filter((s) => !served.has(s)), [], 'screens no package is for');
});
