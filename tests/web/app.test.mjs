// The page as a phone's app, in headless Chromium with a phone's screen
// (390x844 at 3x) and touch: it keeps drawing when its picture cache is full
// and when a frame faults, every sound plays on its first use even when it
// is asked for before its file arrives, it shows its progress and a message
// when a file fails, a hint when the phone is held sideways, keeps a save
// per page folder, and installs: the manifest parses, the service worker
// is active and a reload with the network cut plays into the first cell.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { serve, launch, stayLocal, source, untilInPage, offlineReady } from './harness.mjs';
import { gameState, waitForState, tapObject, watchedPage } from './play.mjs';

const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const pageDir = path.join(source, 'build-web/page');
const firstCellSave = fs.readFileSync(path.join(source, 'tests/drive/responses_first_cell.save.json'), 'utf8');
let server, base, browser;
// Files the server holds back, fails or answers itself, by name:
// {hold: Promise}, {status} or {body, type}.
const rules = {};

before(async () => {
  ({ server, base } = await serve({ '/': pageDir, '/a/': pageDir, '/b/': pageDir }, {
    hook(req, res, rel) {
      const rule = rules[rel];
      if (!rule) return false;
      if (rule.body) {
        res.writeHead(200, { 'Content-Type': rule.type, 'Cache-Control': 'no-store' });
        res.end(rule.body);
        return true;
      }
      if (rule.status) {
        res.writeHead(rule.status);
        res.end();
        return true;
      }
      // Held: the file is sent once the test lets it go.
      rule.hold.then(() => {
        delete rules[rel];
        server.emit('request', req, res);
      });
      return true;
    },
  }));
  browser = await launch();
});
after(async () => {
  await browser?.close();
  server?.close();
});

function hold(rel) {
  let release;
  rules[rel] = { hold: new Promise((r) => { release = r; }) };
  return release;
}

// A phone's page with its errors and console errors collected.
async function phonePage(options = {}) {
  const context = await browser.newContext({ ...PHONE, ...options });
  await stayLocal(context);
  if (options.init) await context.addInitScript(options.init);
  return watchedPage(context, { consoleFrom: base });
}
async function openTitle(page, where = '/?args=--data-dir%20phone') {
  await page.goto(base + where);
  await waitForState(page, (s) => s.scene === 'TitleScene', 'the title');
  await page.waitForFunction(() => window.kelvarroFirstFrame !== undefined, null, { timeout: 20000 });
}

// Every source the page's audio graph starts, with its clip's length.
function recordSounds() {
  window.kelvarroStartedSounds = [];
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function (...args) {
    window.kelvarroStartedSounds.push({ seconds: this.buffer ? this.buffer.duration : 0, at: performance.now() });
    return start.apply(this, args);
  };
}
const startSeconds = (fs.statSync(path.join(pageDir, 'Sounds/start.wav')).size - 44) / (44100 * 2);
const heard = (page) => page.evaluate(() => window.kelvarroStartedSounds.map((s) => s.seconds));

test('a full picture cache keeps the picture it draws, and a faulty frame is followed by the next', async () => {
  const page = await phonePage();
  await openTitle(page);
  // A cache far too small for any picture: each new one is over the budget alone.
  await page.evaluate(() => { Module.KelWeb.cacheBudget = 1; });
  await tapObject(page, 'newGameBtn');
  await waitForState(page, (s) => s.scene === 'FirstScene' && !s.fading, 'the opening text');
  const a = (await gameState(page)).frame;
  // Longer than a still page's longest sleep (2 s): the clock catches up on waking.
  await page.waitForTimeout(2500);
  assert.ok((await gameState(page)).frame > a + 5, 'the frames go on');
  assert.deepEqual(page.errors, []);
  // The canvas shows the opening's pictures, not a dark page.
  const lit = await page.evaluate(() => {
    const c = document.getElementById('kelvarro');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let bright = 0;
    for (let i = 0; i < d.length; i += 4 * 97) if (d[i] + d[i + 1] + d[i + 2] > 120) ++bright;
    return bright / (d.length / (4 * 97));
  });
  assert.ok(lit > 0.02, `the opening is drawn (${lit} of the canvas lit)`);

  // One frame throws from outside the drawing calls, the drawing throws for a while.
  await page.evaluate(() => {
    const now = performance.now.bind(performance);
    let once = true;
    performance.now = () => { if (once) { once = false; throw new Error('a clock fault'); } return now(); };
    const draw = CanvasRenderingContext2D.prototype.fillRect;
    let faults = 30;
    CanvasRenderingContext2D.prototype.fillRect = function (...args) {
      if (faults-- > 0) throw new Error('a drawing fault');
      return draw.apply(this, args);
    };
  });
  const b = (await gameState(page)).frame;
  await page.waitForTimeout(2500);
  assert.ok((await gameState(page)).frame > b + 10, 'the frames go on after the faults');
  const logged = page.errors.slice();
  assert.equal(logged.filter((e) => e.includes('a clock fault')).length, 1, logged.join('\n'));
  // Logged once for each drawing call it hit, not once a frame.
  const drawing = logged.filter((e) => e.includes('a drawing fault')).length;
  assert.ok(drawing >= 1 && drawing <= 3, logged.join('\n'));
  await page.context().close();
});

test('a sound plays on its first use, also when asked for before its file arrived', async () => {
  // Decoded as the files arrive: the first tap's sound starts at once.
  let page = await phonePage({ init: recordSounds });
  await openTitle(page);
  await page.waitForFunction(() => !Module.KelWeb.soundsArriving, null, { timeout: 10000 });
  await tapObject(page, 'newGameBtn');
  await page.waitForTimeout(300);
  assert.ok((await heard(page)).some((s) => Math.abs(s - startSeconds) < 0.01), `"start" was heard: ${await heard(page)}`);
  assert.deepEqual(page.errors, []);
  await page.context().close();

  // The sound file is held back: the tap's sound waits for it, then plays.
  const release = hold('Sounds/start.wav');
  page = await phonePage({ init: recordSounds });
  await openTitle(page);
  await tapObject(page, 'newGameBtn');
  await waitForState(page, (s) => s.fading, 'the fade after the tap');
  await page.waitForTimeout(300);
  assert.deepEqual(await heard(page), [], 'nothing to play yet');
  release();
  await page.waitForFunction(() => window.kelvarroStartedSounds.length > 0, null, { timeout: 5000 });
  assert.ok(Math.abs((await heard(page))[0] - startSeconds) < 0.01);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

// A phone's browser lets sound start only in a gesture; headless Chromium
// allows sound at once, so the page's audio context is held to that rule
// here: it starts suspended and resumes only in a user activation.
function soundNeedsGesture() {
  const AC = window.AudioContext;
  window.AudioContext = function (...args) {
    const ctx = new AC(...args);
    ctx.suspend();
    const resume = ctx.resume.bind(ctx);
    ctx.resume = () => (navigator.userActivation.isActive ? resume()
      : Promise.reject(new DOMException('not allowed to start', 'NotAllowedError')));
    return ctx;
  };
  window.AudioContext.prototype = AC.prototype;
}

test("a browser that starts sound only in a gesture: the first tap's sound starts", async () => {
  const page = await phonePage({ init: soundNeedsGesture });
  await page.context().addInitScript(recordSounds);
  await openTitle(page);
  await page.waitForFunction(() => !Module.KelWeb.soundsArriving, null, { timeout: 10000 });
  assert.equal(await page.evaluate(() => Module.KelWeb.audio.state), 'suspended', 'no sound before a tap');
  await tapObject(page, 'newGameBtn');
  await page.waitForFunction(() => window.kelvarroStartedSounds.length > 0, null, { timeout: 3000 });
  assert.ok(Math.abs((await heard(page))[0] - startSeconds) < 0.01);
  await page.waitForFunction(() => Module.KelWeb.audio.state === 'running', null, { timeout: 3000 });
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('loading shows its progress at once; a file that fails shows a message in Japanese', async () => {
  const release = hold('kelvarro.wasm');
  let page = await phonePage();
  const goto = page.goto(base + '/?args=--data-dir%20loading');
  await page.waitForFunction(() => document.getElementById('loading')?.getAttribute('aria-valuenow') > 0, null,
    { timeout: 10000, polling: 20 });
  const shown = await page.evaluate(() => {
    const l = document.getElementById('loading');
    return { visible: !l.hidden && getComputedStyle(l).display !== 'none', text: l.textContent };
  });
  assert.ok(shown.visible);
  assert.match(shown.text, /読み込み中… \d+%/);
  release();
  await goto;
  await waitForState(page, (s) => s.scene === 'TitleScene', 'the title');
  await page.waitForFunction(() => document.getElementById('loading').hidden, null, { timeout: 10000 });
  await page.context().close();

  rules['kelvarro.data'] = { status: 404 };
  page = await phonePage();
  await page.goto(base + '/?args=--data-dir%20failing');
  await page.waitForFunction(() => !document.getElementById('failed').hidden, null, { timeout: 10000 });
  const box = await page.evaluate(() => document.getElementById('failed').innerText);
  assert.match(box, /読み込みに失敗しました/);
  assert.match(box, /kelvarro\.data/);
  delete rules['kelvarro.data'];
  await page.context().close();
});

test('the page fills a phone held upright and a desktop window, and asks to turn a phone held sideways', async () => {
  const cases = [
    { what: 'a phone upright', options: {}, size: [390, 844], hint: false },
    { what: 'a phone sideways', options: { viewport: { width: 844, height: 390 } }, size: [844, 390], hint: true },
    { what: 'a desktop window', options: { viewport: { width: 1280, height: 720 }, deviceScaleFactor: 1, isMobile: false, hasTouch: false },
      size: [1280, 720], hint: false },
  ];
  for (const c of cases) {
    const page = await phonePage(c.options);
    await openTitle(page, `/?args=--data-dir%20fit`);
    const got = await page.evaluate(() => ({
      canvas: [document.getElementById('kelvarro').clientWidth, document.getElementById('kelvarro').clientHeight],
      scrolls: document.documentElement.scrollWidth > innerWidth || document.documentElement.scrollHeight > innerHeight,
      hint: getComputedStyle(document.getElementById('turn')).display !== 'none',
    }));
    assert.deepEqual(got.canvas, c.size, c.what);
    assert.equal(got.scrolls, false, `${c.what}: no scroll bars`);
    assert.equal(got.hint, c.hint, `${c.what}: the turn hint`);
    if (c.hint) {
      await page.touchscreen.tap(422, 195);
      assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('turn')).display), 'none',
        'a tap puts the hint away');
    }
    assert.deepEqual(page.errors, [], c.what);
    await page.context().close();
  }
});

test('each page folder keeps its own save; a save from before moves to the first page once', async () => {
  const context = await browser.newContext(PHONE);
  await stayLocal(context);
  // A save as a build before the folder keys wrote it.
  await context.addInitScript((save) => {
    if (!localStorage.getItem('planted')) {
      localStorage.setItem('planted', '1');
      localStorage.setItem('kelvarro:save:default', save);
    }
  }, firstCellSave);
  const page = await context.newPage();
  await page.goto(`${base}/a/`);
  await waitForState(page, (s) => s.scene === 'TitleScene', 'the title at /a/');
  assert.equal((await gameState(page)).area, 1, 'the old save continues at /a/');
  const keys = await page.evaluate(() => Object.keys(localStorage).sort());
  assert.ok(keys.includes('kelvarro:/a/:save:default'), keys.join(' '));
  assert.ok(keys.includes('kelvarro:save:default'), 'the old record stays for an older build');
  await page.goto(`${base}/b/`);
  await waitForState(page, (s) => s.scene === 'TitleScene', 'the title at /b/');
  assert.equal(await page.evaluate(() => localStorage.getItem('kelvarro:/b/:save:default')), null,
    'the other folder starts without it');
  await context.close();
});

test('installable: the manifest parses, the service worker is active, a reload offline plays into the first cell', async () => {
  const page = await phonePage();
  await page.context().addInitScript((save) => {
    if (!localStorage.getItem('kelvarro:/:save:offline')) localStorage.setItem('kelvarro:/:save:offline', save);
  }, firstCellSave);
  await openTitle(page, '/?args=--data-dir%20offline');
  const cdp = await page.context().newCDPSession(page);
  const manifest = await cdp.send('Page.getAppManifest');
  assert.deepEqual(manifest.errors, [], JSON.stringify(manifest.errors));
  const parsed = JSON.parse(manifest.data);
  assert.equal(parsed.display, 'standalone');
  assert.equal(parsed.orientation, 'portrait');
  for (const icon of parsed.icons.filter((i) => i.type === 'image/png')) {
    const res = await page.request.get(new URL(icon.src, manifest.url).href);
    assert.equal(res.status(), 200, icon.src);
  }
  assert.ok(parsed.icons.some((i) => i.purpose === 'maskable'));
  await untilInPage(page, offlineReady, 'the service worker and its cache');
  await page.context().setOffline(true);
  await page.reload();
  await waitForState(page, (s) => s.scene === 'TitleScene', 'the title offline');
  await page.waitForTimeout(500);
  await tapObject(page, 'startBtn');
  const cell = await waitForState(page, (s) => s.scene === 'GameScene' && !s.fading, 'the first cell offline');
  assert.equal(cell.area, 1);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('a new build on the host: the visit that finds it caches it, the next visit runs it', async () => {
  const page = await phonePage();
  await openTitle(page, '/?args=--data-dir%20update');
  await untilInPage(page, offlineReady, 'the service worker and its cache');
  const first = await page.evaluate(() => window.kelvarroPage.version);

  // The next build: another version in the worker and the page.
  const next = 'f'.repeat(16);
  const sw = fs.readFileSync(path.join(pageDir, 'sw.js'), 'utf8').replace(`'${first}'`, `'${next}'`);
  const html = fs.readFileSync(path.join(pageDir, 'index.html'), 'utf8').replace(`"version": "${first}"`, `"version": "${next}"`);
  assert.notEqual(sw, fs.readFileSync(path.join(pageDir, 'sw.js'), 'utf8'));
  rules['sw.js'] = { body: sw, type: 'text/javascript' };
  rules['index.html'] = { body: html, type: 'text/html; charset=utf-8' };
  try {
    await page.reload();
    await waitForState(page, (s) => s.scene === 'TitleScene', 'the title');
    assert.equal(await page.evaluate(() => window.kelvarroPage.version), first, 'this visit runs the build it had');
    await untilInPage(page, async () => (await caches.keys()).join() === 'kelvarro-ffffffffffffffff', 'the new build cached, the old dropped');
    await page.context().setOffline(true);
    await page.reload();
    await waitForState(page, (s) => s.scene === 'TitleScene', 'the title on the next visit');
    assert.equal(await page.evaluate(() => window.kelvarroPage.version), next, 'the next visit runs the new build');
  } finally {
    delete rules['sw.js'];
    delete rules['index.html'];
  }
  assert.deepEqual(page.errors, []);
  await page.context().close();
});
