// The test server: the types a browser needs, and nothing outside its folder.
import assert from 'node:assert/strict';
import { mkdtempSync, mkdirSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { serve } from './serve.mjs';

let dir, outside, server;

before(async () => {
  const base = mkdtempSync(path.join(os.tmpdir(), 'lunetta-serve-'));
  dir = path.join(base, 'web');
  outside = path.join(base, 'secret.txt');
  mkdirSync(path.join(dir, 'assets'), { recursive: true });
  writeFileSync(path.join(dir, 'index.html'), '<!doctype html>');
  writeFileSync(path.join(dir, 'lunetta.wasm'), Buffer.from([0, 97, 115, 109]));
  writeFileSync(path.join(dir, 'assets', 'packages.json'), '{}');
  writeFileSync(outside, 'not for the page');
  symlinkSync(outside, path.join(dir, 'link.txt'));
  server = await serve(dir);
});

after(async () => {
  await server.close();
  rmSync(path.dirname(dir), { recursive: true, force: true });
});

test('serves the page, the module and the packages with their types', async () => {
  assert.match(server.url, /^http:\/\/127\.0\.0\.1:\d+\/$/);
  for (const [name, type] of [
    ['', 'text/html; charset=utf-8'],
    ['lunetta.wasm', 'application/wasm'],
    ['assets/packages.json', 'application/json'],
  ]) {
    const r = await fetch(server.url + name);
    assert.equal(r.status, 200, name);
    assert.equal(r.headers.get('content-type'), type, name);
  }
  // fetch() asks for gzip and unpacks it; the bytes must come out as stored.
  const wasm = await fetch(server.url + 'lunetta.wasm');
  assert.equal(wasm.headers.get('content-encoding'), 'gzip');
  assert.deepEqual([...new Uint8Array(await wasm.arrayBuffer())], [0, 97, 115, 109]);
});

test('refuses every way out of its folder', async () => {
  const net = await import('node:net');
  // fetch() tidies dot segments itself, so the raw request line goes over a socket.
  const raw = (target) =>
    new Promise((resolve, reject) => {
      const c = net.connect(server.port, '127.0.0.1', () =>
        c.write(`GET ${target} HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n`));
      let text = '';
      c.on('data', (d) => (text += d));
      c.on('end', () => resolve(text.split(' ')[1]));
      c.on('error', reject);
    });
  for (const target of ['/../secret.txt', '/assets/../../secret.txt', '/%2e%2e/secret.txt',
    '/..%2fsecret.txt', '/link.txt', '/assets', '/nothing.js', '/%ZZ', '/a%00b'])
    assert.equal(await raw(target), '404', target);
  assert.equal((await fetch(server.url + 'index.html', { method: 'POST' })).status, 405);
});
