// What the page tests share once the game runs in a page: its state as the
// game reports it, a wait on that state, a tap on an object where the page
// shows it, and a page that keeps its errors for the test to check.
import assert from 'node:assert/strict';
import { designToPage } from './harness.mjs';

// The game's state in `page` ({} before the game has started).
export async function gameState(page) {
  return JSON.parse(await page.evaluate(() => (window.kelvarroStarted ? Module.UTF8ToString(Module._kel_web_state()) : '{}')));
}

// Polls the game's state until `pred` holds and answers it; throws after
// `seconds` with `what` and the last state's scene, frame, message and items.
export async function waitForState(page, pred, what, seconds = 20) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const s = await gameState(page);
    if (pred(s)) return s;
    if (Date.now() > end) {
      throw new Error(`waited ${seconds} s for ${what}; last state: scene ${s.scene}, frame ${s.frame}, ` +
        `message "${s.message}", items ${JSON.stringify(s.itemNames)}`);
    }
    await page.waitForTimeout(100);
  }
}

// Taps the object `name` where the page shows it: a touch where the page has
// a touch screen, a mouse click elsewhere. Fails when it is not on screen.
export async function tapObject(page, name) {
  const s = await gameState(page);
  const at = s.objects && s.objects[name];
  assert.ok(at, `${name} is not on screen in ${s.scene}`);
  const { width, height } = page.viewportSize();
  const [x, y] = designToPage(at[0], at[1], width, height);
  if (await page.evaluate(() => navigator.maxTouchPoints > 0)) await page.touchscreen.tap(x, y);
  else await page.mouse.click(x, y);
}

// A new page of `context` that keeps its uncaught errors in page.errors.
// With `consoleFrom`, console errors are kept too, except a failed load from
// another host than that address (the feed's host is not this machine: its
// 404s are the test's, not the page's).
export async function watchedPage(context, { consoleFrom } = {}) {
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  if (consoleFrom) {
    page.on('console', (m) => {
      if (m.type() !== 'error') return;
      if (m.text().startsWith('Failed to load resource') && !(m.location().url || '').startsWith(consoleFrom)) return;
      page.errors.push(m.text());
    });
  }
  return page;
}
