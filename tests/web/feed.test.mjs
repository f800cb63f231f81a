// The house-ad feed in the page: fetched by the browser from a local HTTPS
// server on 127.0.0.1 (started and stopped here, certificates made here),
// with the browser's own certificate checks: a trusted server's feed and
// icons arrive, a server that never answers is cut after 3 s, a server with
// a certificate the browser does not trust is refused.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import https from 'node:https';
import os from 'node:os';
import path from 'node:path';
import { serve, launch, stayLocal, source } from './harness.mjs';

let work, browser;
const servers = [];

// An HTTPS server on a free port of 127.0.0.1 with the given certificate;
// `silent` accepts every request and never answers it.
function feedServer(cert, silent) {
  const feed = fs.readFileSync(path.join(source, 'tests/feed/priority_six.plist'));
  const s = https.createServer({ cert: fs.readFileSync(`${work}/certs/${cert}.pem`), key: fs.readFileSync(`${work}/certs/${cert}.key`) }, (req, res) => {
    if (silent) return;
    // A page may read another origin's answer only when that origin allows it.
    const headers = { 'Access-Control-Allow-Origin': '*' };
    const url = new URL(req.url, 'https://127.0.0.1');
    if (url.pathname === '/appsetting/escape.plist') {
      res.writeHead(200, { ...headers, 'Content-Type': 'application/xml' });
      res.end(feed);
      return;
    }
    const icon = path.join(source, 'tests/feed/www', path.normalize(url.pathname));
    if (url.pathname.startsWith('/img/') && fs.existsSync(icon)) {
      res.writeHead(200, { ...headers, 'Content-Type': 'image/png' });
      res.end(fs.readFileSync(icon));
      return;
    }
    res.writeHead(404, headers);
    res.end();
  });
  servers.push(s);
  return new Promise((resolve) => s.listen(0, '127.0.0.1', () => resolve(s.address().port)));
}

// The SHA-256 of a certificate's public key, as Chromium names a key it is told to trust.
function spki(pem) {
  const pub = execFileSync('openssl', ['x509', '-in', pem, '-pubkey', '-noout']);
  const der = execFileSync('openssl', ['pkey', '-pubin', '-outform', 'der'], { input: pub });
  return execFileSync('openssl', ['dgst', '-sha256', '-binary'], { input: der }).toString('base64');
}

before(async () => {
  work = fs.mkdtempSync(path.join(os.tmpdir(), 'kel-feed-'));
  execFileSync('bash', [path.join(source, 'tests/support/make_certs.sh'), `${work}/certs`]);
  // The browser trusts the test server's key and nothing else of ours: the
  // stranger's certificate still fails its checks.
  browser = await launch([`--ignore-certificate-errors-spki-list=${spki(`${work}/certs/server.pem`)}`]);
});
after(async () => {
  await browser?.close();
  for (const s of servers) s.close();
  fs.rmSync(work, { recursive: true, force: true });
});

// Plays the title with the feed at `port`; answers the page's printed lines
// once `done` holds for them (or 12 s pass).
async function titleWithFeed(port, name, done) {
  fs.writeFileSync(path.join(work, `${name}.settings.json`), JSON.stringify({ feedHost: `https://127.0.0.1:${port}` }));
  const { server, base } = await serve({ '/': path.join(source, 'build-web/page'), '/work/': work });
  const context = await browser.newContext({ viewport: { width: 450, height: 720 } });
  await stayLocal(context);
  const p = await context.newPage();
  const args = `--data-dir ${name} --verbose --settings /run/${name}.settings.json`;
  const t0 = Date.now();
  await p.goto(`${base}/?files=/work/${name}.settings.json&args=${encodeURIComponent(args)}`);
  let out = [];
  for (let i = 0; i < 120; ++i) {
    out = await p.evaluate(() => (window.kelvarroOut || []).slice());
    if (done(out)) break;
    await p.waitForTimeout(100);
  }
  const seconds = (Date.now() - t0) / 1000;
  // What follows the feed (the icons' own requests) is given time to end.
  await p.waitForTimeout(1500);
  out = await p.evaluate(() => window.kelvarroOut.slice());
  await context.close();
  server.close();
  return { out, seconds };
}

test('a trusted server: the feed and its icons arrive through fetch', async () => {
  const port = await feedServer('server', false);
  const { out } = await titleWithFeed(port, 'trusted', (o) => o.some((l) => l.includes('house ads: ')));
  const line = out.find((l) => l.includes('house ads: '));
  assert.ok(line && !line.endsWith('house ads: none'), `no house ads from the feed:\n${out.slice(-20).join('\n')}`);
  assert.deepEqual(out.filter((l) => l.includes('エラー')), []);
});

test('a server that never answers is cut after 3 s', async () => {
  const port = await feedServer('server', true);
  const { out, seconds } = await titleWithFeed(port, 'silent', (o) => o.some((l) => l.includes('エラー')));
  // Whichever of the fetch's own time-out and the game's frame-time cut ends it.
  const cut = out.find((l) => l.includes('エラー！:'));
  assert.match(cut || '', /timed out after 3000 milliseconds|Request timeout \(3 s\)/, out.slice(-20).join('\n'));
  assert.ok(seconds >= 2.9 && seconds < 8, `cut after ${seconds} s`);
});

test('a certificate the browser does not trust is refused', async () => {
  const port = await feedServer('stranger', false);
  const { out } = await titleWithFeed(port, 'untrusted', (o) => o.some((l) => l.includes('エラー') || l.includes('house ads: ')));
  assert.ok(out.some((l) => l.includes('エラー！:')), out.slice(-20).join('\n'));
  assert.ok(!out.some((l) => l.includes('house ads: ') && !l.endsWith('none')));
});
