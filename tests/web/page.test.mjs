// The browser build in headless Chromium, played as a player plays it:
// the page's frames against the desktop's, real mouse taps through a new
// game into the first cell, a reload that continues, a hidden page that
// holds a fade. KEL_DESKTOP_GAME names the desktop build's game.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {
  serve, launch, scriptUrl, runPage, readPageFile, compareLayouts, designToPage, stayLocal, source,
} from './harness.mjs';
import { gameState, waitForState, tapObject, watchedPage } from './play.mjs';

const W = 450, H = 720;
let server, base, browser, work;

before(async () => {
  work = fs.mkdtempSync(path.join(os.tmpdir(), 'kel-web-'));
  ({ server, base } = await serve({ '/': path.join(source, 'build-web/page'), '/web/': path.join(source, 'tests/web') }));
  browser = await launch();
});
after(async () => {
  await browser?.close();
  server?.close();
  fs.rmSync(work, { recursive: true, force: true });
});

// Layouts match when blocks differ only by anti-aliasing and glyph edges.
function assertSameLayout(diff, what) {
  assert.ok(diff.mean < 6 && diff.far < 0.01, `${what}: the page's frame differs from the desktop's ${JSON.stringify(diff)}`);
}

async function tapCentre(page) { await page.mouse.click(W / 2, H / 2); }

async function playPage(context, dataDir) {
  await stayLocal(context);
  const page = await watchedPage(context);
  await page.goto(`${base}/?args=--data-dir%20${dataDir}`);
  await waitForState(page, (s) => s.scene === 'TitleScene', 'the title');
  return page;
}
// Sets the page hidden or shown as the browser does when the tab is left.
async function setHidden(page, hidden) {
  await page.evaluate((h) => {
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

test('the page draws the title and the first cell as the desktop does', async () => {
  const game = process.env.KEL_DESKTOP_GAME;
  assert.ok(game && fs.existsSync(game), 'KEL_DESKTOP_GAME names the desktop game');
  const desk = path.join(work, 'desktop');
  fs.mkdirSync(desk);
  execFileSync(game, ['--data-dir', path.join(desk, 'data'), '--size', `${W}x${H}`, '--script',
    path.join(source, 'tests/web/layout.drive')], { cwd: desk, stdio: 'pipe' });
  const page = await browser.newPage();
  await stayLocal(page.context());
  // layout.args gives the page the same size.
  const run = await runPage(page, scriptUrl(base, '/web/', path.join(source, 'tests/web'), 'layout'));
  assert.equal(run.exit, 0, run.out.filter((l) => !l.startsWith('[debug]')).join('\n'));
  for (const shot of ['title.png', 'cell.png', 'doorside.png']) {
    const mine = await readPageFile(page, `/${shot}`);
    assert.ok(mine, `the page wrote ${shot}`);
    assertSameLayout(await compareLayouts(page, fs.readFileSync(path.join(desk, shot)), mine), shot);
  }
  // The measure tells layouts apart: two different views are far apart.
  const apart = await compareLayouts(page, fs.readFileSync(path.join(desk, 'title.png')),
    fs.readFileSync(path.join(desk, 'cell.png')));
  assert.ok(apart.far > 0.2, `the title and the cell look alike to the measure ${JSON.stringify(apart)}`);
  fs.copyFileSync(path.join(desk, 'title.png'), path.join(work, 'desktop-title.png'));
  await page.close();
});

test('played with the mouse: the title, a new game through the opening, an item taken, a reload that continues', async () => {
  const context = await browser.newContext({ viewport: { width: W, height: H } });
  let page = await playPage(context, 'play');
  await page.waitForTimeout(1200);  // the pictures decode on the first frames
  const shot = await page.screenshot();
  fs.writeFileSync(path.join(work, 'page-title.png'), shot);
  if (fs.existsSync(path.join(work, 'desktop-title.png')))
    assertSameLayout(await compareLayouts(page, fs.readFileSync(path.join(work, 'desktop-title.png')), shot), 'the played title');

  await tapObject(page, 'newGameBtn');
  await waitForState(page, (s) => s.scene === 'FirstScene', 'the opening text');
  await page.waitForTimeout(2500);
  await tapCentre(page);
  await page.waitForTimeout(3000);
  await tapCentre(page);
  await waitForState(page, (s) => s.scene === 'GameScene' && s.message.length > 0, 'the first message of the cell');
  // Each tap on the text panel moves the opening on once its text is shown.
  const until = Date.now() + 30000;
  for (let s = await gameState(page); !s.objects.tyutrialPanel; s = await gameState(page)) {
    assert.ok(Date.now() < until, `the opening text did not lead to the tutorial; last message "${s.message}"`);
    if (s.objects.textPanel && s.message) await tapObject(page, 'textPanel');
    await page.waitForTimeout(1000);
  }
  await page.waitForTimeout(3500);
  await tapObject(page, 'tyutrialPanel');
  await waitForState(page, (s) => !s.objects.tyutrialPanel && s.objects.OBJ_ZOUKIN, 'the first cell');
  await page.waitForTimeout(500);
  await tapObject(page, 'OBJ_ZOUKIN');
  const took = await waitForState(page, (s) => s.itemNames.includes('ITEM_ZOUKIN'), 'the cloth in the inventory');
  assert.equal(took.scene, 'GameScene');
  await waitForState(page, (s) => s.objects.itemWindow, 'the item window');
  await page.waitForTimeout(800);
  await tapObject(page, 'itemWindow');
  await waitForState(page, (s) => !s.objects.itemWindow, 'the item window closing');
  assert.deepEqual(page.errors, []);

  // A reload is a fresh start of the game on the same storage.
  await page.reload();
  await waitForState(page, (s) => s.scene === 'TitleScene', 'the title after the reload');
  await page.waitForTimeout(800);
  await tapObject(page, 'startBtn');
  const back = await waitForState(page, (s) => s.scene === 'GameScene' && !s.fading, 'the game continued');
  assert.deepEqual(back.itemNames, ['ITEM_ZOUKIN']);
  assert.equal(back.area, took.area);
  await context.close();
});

test('a touch starts a new game; a hidden page holds the fade and its sound; shown again, the fade ends', async () => {
  // A phone's screen: two pixels to the page's one, so a touch is mapped
  // from page units to the canvas's pixels.
  const context = await browser.newContext({ viewport: { width: W, height: H }, hasTouch: true, isMobile: true,
    deviceScaleFactor: 2 });
  const page = await playPage(context, 'hide');
  await page.waitForTimeout(800);
  assert.deepEqual(await page.evaluate(() => [document.getElementById('kelvarro').width, document.getElementById('kelvarro').height]),
    [2 * W, 2 * H]);
  const s = await gameState(page);
  const [x, y] = designToPage(s.objects.newGameBtn[0], s.objects.newGameBtn[1], W, H);
  await page.touchscreen.tap(x, y);
  await waitForState(page, (s) => s.fading, 'the fade to start');
  await setHidden(page, true);
  const held = await gameState(page);
  assert.equal(held.background, true);
  assert.equal(held.soundPaused, true);
  await page.waitForTimeout(2500);  // longer than the whole fade
  const still = await gameState(page);
  assert.equal(still.frame, held.frame, 'no frame ran while hidden');
  assert.equal(still.fading, true);
  assert.equal(still.scene, 'TitleScene');
  await setHidden(page, false);
  const shown = await waitForState(page, (s) => s.scene === 'FirstScene' && !s.fading && !s.soundPaused,
    'the fade to end and the sound to come back', 10);
  assert.equal(shown.background, false);
  assert.deepEqual(page.errors, []);
  await context.close();
});

test("an unreadable save record in the browser's storage is kept aside and the game starts", async () => {
  // Planted where a build before the page's own keys kept it: it moves to
  // the page's key first, then is set aside there.
  const context = await browser.newContext({ viewport: { width: W, height: H } });
  await context.addInitScript(() => {
    if (!sessionStorage.getItem('planted')) {
      sessionStorage.setItem('planted', '1');
      localStorage.setItem('kelvarro:save:broken', '{"NOW_AREANO": 3, "ITEMS": [1, 2');
    }
  });
  const page = await playPage(context, 'broken');
  const s = await gameState(page);
  assert.equal(s.scene, 'TitleScene');
  const kept = await page.evaluate(() => localStorage.getItem('kelvarro:/:save:broken:unreadable'));
  assert.equal(kept, '{"NOW_AREANO": 3, "ITEMS": [1, 2');
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('a link opens in a new tab; a share with no share sheet downloads the picture', async () => {
  const context = await browser.newContext({ viewport: { width: W, height: H }, acceptDownloads: true });
  const page = await playPage(context, 'links');
  await page.waitForTimeout(800);
  const popup = context.waitForEvent('page');
  await tapObject(page, 'privacyBtn');
  const tab = await popup;
  assert.match(tab.url(), /^https:\/\/apps\.kelvarro\.test\/privacy/);
  await tab.close();
  const download = page.waitForEvent('download');
  await tapObject(page, 'shareBtn');
  const file = await download;
  assert.equal(file.suggestedFilename(), 'kelvarro.png');
  const bytes = fs.readFileSync(await file.path());
  assert.deepEqual([...bytes.subarray(1, 4)], [0x50, 0x4e, 0x47]);  // a PNG: the shared frame
  assert.deepEqual(page.errors, []);
  await context.close();
});
