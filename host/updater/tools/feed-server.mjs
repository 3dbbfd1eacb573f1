#!/usr/bin/env node
// Local stand-in for the release feed's static file host: serves a folder (the --out folder of
// scripts/release) on loopback. Only GET and HEAD of plain files; nothing outside the folder.
//
//   node host/updater/tools/feed-server.mjs [--root build/release] [--port 8788]
//
// Prints "listening on http://127.0.0.1:<port>" once ready (port 0 picks a free one).
import { createReadStream } from 'node:fs';
import { stat } from 'node:fs/promises';
import { createServer } from 'node:http';
import path from 'node:path';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && args[i + 1] !== undefined ? args[i + 1] : fallback;
};
const root = path.resolve(option('--root', 'build/release'));
const port = Number(option('--port', '8788'));

const types = { '.json': 'application/json', '.gz': 'application/gzip', '.minisig': 'text/plain' };

const server = createServer(async (req, res) => {
  const answer = (status, text) => {
    res.writeHead(status, { 'Content-Type': 'text/plain' });
    res.end(text);
  };
  if (req.method !== 'GET' && req.method !== 'HEAD') return answer(405, 'method not allowed');
  let relative;
  try {
    relative = decodeURIComponent(new URL(req.url ?? '/', 'http://feed').pathname);
  } catch {
    return answer(400, 'bad path');
  }
  const file = path.join(root, relative);
  if (file !== root && !file.startsWith(root + path.sep)) return answer(404, 'not found');
  try {
    const info = await stat(file);
    if (!info.isFile()) return answer(404, 'not found');
    res.writeHead(200, {
      'Content-Type': types[path.extname(file)] ?? 'application/octet-stream',
      'Content-Length': info.size,
      'Cache-Control': 'no-store',
    });
    if (req.method === 'HEAD') return res.end();
    createReadStream(file).pipe(res);
  } catch {
    answer(404, 'not found');
  }
});

server.listen(port, '127.0.0.1', () => {
  console.log(`listening on http://127.0.0.1:${server.address().port}`);
});
for (const signal of ['SIGINT', 'SIGTERM']) process.on(signal, () => server.close(() => process.exit(0)));
