// Drives the browser build in headless Chromium: a static server for the
// page on 127.0.0.1 (started and stopped here), pages opened with a drive
// script or in play mode, and the page's memory file system read back.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);

export const source = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');

function loadPlaywright() {
  const where = process.env.KEL_WEB_NODE_MODULES;
  return where ? require(path.join(where, 'playwright-core')) : require('playwright-core');
}

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.ttf': 'font/ttf', '.woff2': 'font/woff2', '.json': 'application/json',
  '.webmanifest': 'application/manifest+json', '.svg': 'image/svg+xml', '.wav': 'audio/wav',
  '.drive': 'text/plain; charset=utf-8', '.txt': 'text/plain; charset=utf-8', '.png': 'image/png',
};

// Serves `mounts` ({'/': dir, '/drive/': dir}) on a free port of 127.0.0.1,
// as the README asks of a host: a file's .br or .gz copy beside it is sent
// with Content-Encoding when the browser accepts it. `options.hook(req, res,
// rel)` may answer a request itself (return true) to hold or fail a file;
// `options.plain` sends every file as it is, as a host that ignores the copies.
export function serve(mounts, options = {}) {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    const prefix = Object.keys(mounts).filter((m) => url.pathname.startsWith(m)).sort((a, b) => b.length - a.length)[0];
    if (!prefix) { res.writeHead(404); res.end(); return; }
    const rel = decodeURIComponent(url.pathname.slice(prefix.length)) || 'index.html';
    if (options.hook && options.hook(req, res, rel)) return;
    const file = path.resolve(mounts[prefix], rel);
    if (!file.startsWith(path.resolve(mounts[prefix]) + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404); res.end(); return;
    }
    const headers = { 'Content-Type': types[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-store',
      Vary: 'Accept-Encoding' };
    const accepts = String(req.headers['accept-encoding'] || '');
    let body = file;
    for (const [enc, ext] of options.plain ? [] : [['br', '.br'], ['gzip', '.gz']]) {
      if (accepts.includes(enc) && fs.existsSync(file + ext)) {
        body = file + ext;
        headers['Content-Encoding'] = enc;
        break;
      }
    }
    headers['Content-Length'] = fs.statSync(body).size;
    res.writeHead(200, headers);
    fs.createReadStream(body).pipe(res);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => resolve({ server, base: `http://127.0.0.1:${server.address().port}` }));
  });
}

export async function launch(extraArgs = []) {
  const { chromium } = loadPlaywright();
  return chromium.launch({
    executablePath: process.env.KEL_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', '--autoplay-policy=no-user-gesture-required',
      ...extraArgs],
  });
}

// The page's address for a drive script (and its .args and .save.json).
export function scriptUrl(base, dirUrl, dirPath, stem, dataDir) {
  const q = new URLSearchParams();
  q.set('script', `${dirUrl}${stem}.drive`);
  let args = `--data-dir ${dataDir || stem}`;
  const argsFile = path.join(dirPath, `${stem}.args`);
  if (fs.existsSync(argsFile)) {
    const extra = fs.readFileSync(argsFile, 'utf8').trim();
    // @DIR@ names files beside the script: the page fetches them into /run.
    const files = [...extra.matchAll(/@DIR@\/(\S+)/g)].map((m) => dirUrl + m[1]);
    if (files.length) q.set('files', files.join(','));
    args += ' ' + extra.replaceAll('@DIR@', '/run');
  }
  q.set('args', args);
  if (fs.existsSync(path.join(dirPath, `${stem}.save.json`))) q.set('save', `${dirUrl}${stem}.save.json`);
  return `${base}/?${q}`;
}

// Opens `url` and waits for the game to end; answers its exit status and printed lines.
export async function runPage(page, url, timeoutMs = 240000) {
  await page.goto(url);
  await page.waitForFunction(() => window.kelvarroExit !== undefined, null, { timeout: timeoutMs, polling: 200 });
  return page.evaluate(() => ({ exit: window.kelvarroExit, out: window.kelvarroOut.slice() }));
}

// A file of the page's memory file system, as bytes (null when missing).
export async function readPageFile(page, file) {
  const b64 = await page.evaluate((f) => {
    try {
      const bytes = Module.FS.readFile(f);
      let s = '';
      for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      return btoa(s);
    } catch (e) {
      return null;
    }
  }, file);
  return b64 === null ? null : Buffer.from(b64, 'base64');
}

// How far two PNGs of one size differ in layout: both are cut into 8x8
// blocks, each block's mean colour compared. Answers the mean difference
// over all blocks (0-255) and the share of blocks differing by more than 40,
// which a moved, missing or resized element shows at once while anti-
// aliasing and glyph rasterising do not.
export async function compareLayouts(page, a, b) {
  return page.evaluate(async ([a64, b64]) => {
    const load = async (s) => {
      const bytes = Uint8Array.from(atob(s), (c) => c.charCodeAt(0));
      const bmp = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
      const c = new OffscreenCanvas(bmp.width, bmp.height);
      const x = c.getContext('2d');
      x.drawImage(bmp, 0, 0);
      return { w: bmp.width, h: bmp.height, d: x.getImageData(0, 0, bmp.width, bmp.height).data };
    };
    const [p, q] = [await load(a64), await load(b64)];
    if (p.w !== q.w || p.h !== q.h) return { sizeA: [p.w, p.h], sizeB: [q.w, q.h], mean: 255, far: 1 };
    const B = 8;
    let sum = 0, far = 0, blocks = 0;
    for (let by = 0; by + B <= p.h; by += B) {
      for (let bx = 0; bx + B <= p.w; bx += B) {
        const m = [0, 0, 0, 0, 0, 0];
        for (let y = by; y < by + B; ++y) {
          for (let x = bx; x < bx + B; ++x) {
            const i = (y * p.w + x) * 4;
            for (let k = 0; k < 3; ++k) { m[k] += p.d[i + k]; m[k + 3] += q.d[i + k]; }
          }
        }
        let diff = 0;
        for (let k = 0; k < 3; ++k) diff = Math.max(diff, Math.abs(m[k] - m[k + 3]) / (B * B));
        sum += diff;
        if (diff > 40) ++far;
        ++blocks;
      }
    }
    return { mean: sum / blocks, far: far / blocks };
  }, [a.toString('base64'), b.toString('base64')]);
}

// Where a design point (origin at the centre, y up) lands on a page whose
// canvas is w x h, by the camera fit's rule: the whole 720-unit design
// width and 1152-unit height stay visible.
export function designToPage(x, y, w, h) {
  const scale = Math.min(w / 720, h / 1152);
  return [w / 2 + x * scale, h / 2 - y * scale];
}

// Keeps a browser context on this machine: any https address but
// 127.0.0.1's (the game's own feed host and pages) is answered with a 404
// here instead of being looked up.
export async function stayLocal(context) {
  await context.route(/^https:\/\/(?!127\.0\.0\.1[:/])/, (route) => route.fulfill({ status: 404, contentType: 'text/plain', body: 'not here' }));
}

// Polls an async check in the page until it answers true.
export async function untilInPage(page, check, what, seconds = 30) {
  const end = Date.now() + seconds * 1000;
  while (!(await page.evaluate(check))) {
    if (Date.now() > end) throw new Error(`waited ${seconds} s for ${what}`);
    await page.waitForTimeout(100);
  }
}

// True once the page's service worker controls it and has cached the page's files.
export async function offlineReady() {
  const reg = await navigator.serviceWorker.getRegistration();
  if (!reg || !reg.active || reg.active.state !== 'activated' || !navigator.serviceWorker.controller) return false;
  const keys = await caches.keys();
  if (keys.length !== 1) return false;
  const cached = await (await caches.open(keys[0])).keys();
  return cached.length === window.kelvarroPage.sounds.length + 13;  // the page's own files and both fonts with their licences
}
