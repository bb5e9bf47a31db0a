// A static web server for build/web on 127.0.0.1, for the browser tests, the page's benchmark
// and `make web-run`. Files go gzipped to a browser that takes them so, and every answer may be
// kept by the browser but is checked again (ETag), so a newly built page is the one served.
//
//   node tests/web/serve.mjs FOLDER [PORT]

import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import url from 'node:url';
import zlib from 'node:zlib';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json', '.svg': 'image/svg+xml', '.png': 'image/png',
};

// `missing`: names answered with 404 as if they were not there (a failed start).
export function serve(folder, { port = 0, missing = [] } = {}) {
  const zipped = new Map();  // file -> { mtime, bytes, gz, tag }
  const sockets = new Set();
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    const file = path.join(folder, path.normalize(name).replace(/^(\.\.[/\\])+/, ''));
    if (missing.includes(path.basename(file))) {
      response.writeHead(404).end();
      return;
    }
    fs.stat(file, (error, info) => {
      if (error || !info.isFile()) {
        response.writeHead(404).end();
        return;
      }
      let kept = zipped.get(file);
      if (!kept || kept.mtime !== info.mtimeMs) {
        const bytes = fs.readFileSync(file);
        kept = { mtime: info.mtimeMs, bytes, gz: zlib.gzipSync(bytes, { level: 9 }),
                 tag: `"${crypto.createHash('sha1').update(bytes).digest('hex')}"` };
        zipped.set(file, kept);
      }
      const headers = { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
                        'Cache-Control': 'no-cache', ETag: kept.tag, Vary: 'Accept-Encoding' };
      if (request.headers['if-none-match'] === kept.tag) {
        response.writeHead(304, headers).end();
        return;
      }
      const gzip = /\bgzip\b/.test(request.headers['accept-encoding'] || '');
      if (gzip) {
        headers['Content-Encoding'] = 'gzip';
      }
      response.writeHead(200, headers);
      response.end(gzip ? kept.gz : kept.bytes);
    });
  });
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve({
      url: `http://127.0.0.1:${server.address().port}`,
      port: server.address().port,
      // Stops at once: the connections kept open go too.
      close: () => new Promise((done) => {
        server.close(done);
        for (const socket of sockets) {
          socket.destroy();
        }
      }),
    }));
  });
}

if (process.argv[1] && path.resolve(process.argv[1]) === url.fileURLToPath(import.meta.url)) {
  const folder = process.argv[2] || 'build/web';
  const server = await serve(folder, { port: Number(process.argv[3] || 8000) });
  console.log(`Play at ${server.url}/vorlix.html (Ctrl+C stops the server)`);
}
