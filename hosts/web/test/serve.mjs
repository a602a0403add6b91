// A static server for out/web/ on the loopback address only: what `make
// serve-web` runs and what the browser tests load the page from.
//
//   const server = await serve('out/web');       // any free port
//   await page.goto(server.url + 'index.html');
//   await server.close();
//
//   serve('out/web', { hold: (url) => ... })      // a promise to wait for before
//                                                 // answering url (tests), or nothing
//
//   node serve.mjs out/web 8080                   // from the command line
import { createReadStream } from 'node:fs';
import { readFile, realpath, stat } from 'node:fs/promises';
import { createServer } from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  // The browser compiles a .wasm while it downloads only under this type.
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
};

// Sent gzipped to a browser that takes it, as static hosts do: the code and
// the indexes shrink to a third; the packages hold PNG and MP3, already packed.
const COMPRESSED = new Set(['.html', '.js', '.mjs', '.css', '.json', '.wasm']);
const gzipped = new Map();  // file -> {mtimeMs, bytes}

async function gzippedOf(file, mtimeMs) {
  const known = gzipped.get(file);
  if (known && known.mtimeMs === mtimeMs) return known.bytes;
  const bytes = gzipSync(await readFile(file), { level: 9 });
  gzipped.set(file, { mtimeMs, bytes });
  return bytes;
}

// The file a request names, inside root; null for anything that would leave
// it (dot segments, encoded slashes, links pointing out).
export async function resolveInside(root, urlPath) {
  let decoded;
  try {
    decoded = decodeURIComponent(urlPath.split('?')[0].split('#')[0]);
  } catch {
    return null;
  }
  if (decoded.includes('\0') || decoded.includes('\\')) return null;
  if (decoded.split('/').some((part) => part === '..')) return null;
  if (decoded.endsWith('/')) decoded += 'index.html';
  const full = path.join(root, decoded);
  try {
    const real = await realpath(full);
    if (real !== root && !real.startsWith(root + path.sep)) return null;
    const s = await stat(real);
    return s.isFile() ? { file: real, size: s.size, mtimeMs: s.mtimeMs } : null;
  } catch {
    return null;
  }
}

export async function serve(dir, { port = 0, log = null, hold = null } = {}) {
  const root = await realpath(dir);
  const server = createServer(async (req, res) => {
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.writeHead(405, { Allow: 'GET, HEAD' }).end();
      return;
    }
    if (hold) await hold(req.url);
    const found = await resolveInside(root, req.url);
    if (!found) {
      res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
      if (log) log(`404 ${req.url}`);
      return;
    }
    const ext = path.extname(found.file).toLowerCase();
    const headers = {
      'Content-Type': TYPES[ext] ?? 'application/octet-stream',
      'Cache-Control': 'no-cache',
      Vary: 'Accept-Encoding',
    };
    if (COMPRESSED.has(ext) && /\bgzip\b/.test(req.headers['accept-encoding'] ?? '')) {
      const bytes = await gzippedOf(found.file, found.mtimeMs);
      res.writeHead(200, { ...headers, 'Content-Encoding': 'gzip', 'Content-Length': bytes.length });
      res.end(req.method === 'HEAD' ? undefined : bytes);
      return;
    }
    res.writeHead(200, { ...headers, 'Content-Length': found.size });
    if (req.method === 'HEAD') {
      res.end();
      return;
    }
    createReadStream(found.file).pipe(res);
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', resolve);
  });
  const { port: bound } = server.address();
  return {
    url: `http://127.0.0.1:${bound}/`,
    port: bound,
    close: () =>
      new Promise((resolve) => {
        server.closeAllConnections?.();
        server.close(() => resolve());
      }),
  };
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [dir = 'out/web', port = '8080'] = process.argv.slice(2);
  const s = await serve(dir, { port: Number(port), log: console.log });
  console.log(`serving ${dir} at ${s.url} (Ctrl-C stops)`);
}
