// The whole game played in the page with real taps, from a fresh start to
// the ending and back to the title (tests/drive/walkthrough_full.drive), on
// a phone (390x844 at 3x, touch) and on a large sharp desktop screen
// (2560x1440 at 2x, mouse) at once: no frame faults or freezes on the way,
// and every sound the script expects starts in the page's audio graph, the
// first use of each included.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { serve, launch, stayLocal, source } from './harness.mjs';
import { gameState, watchedPage } from './play.mjs';
import { recordSounds, replay } from './replay.mjs';

let server, base, browser;
before(async () => {
  ({ server, base } = await serve({ '/': path.join(source, 'build-web/page') }));
  browser = await launch();
});
after(async () => {
  await browser?.close();
  server?.close();
});

const screens = [
  { name: 'a phone, 390x844 at 3x, touch', touch: true,
    context: { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true } },
  { name: 'a desktop screen, 2560x1440 at 2x, mouse', touch: false,
    context: { viewport: { width: 2560, height: 1440 }, deviceScaleFactor: 2 } },
];

test('the whole game with real taps', { concurrency: true }, async (t) => {
  await Promise.all(screens.map((screen) => t.test(screen.name, async () => {
    const context = await browser.newContext(screen.context);
    await stayLocal(context);
    await context.addInitScript(recordSounds);
    const page = await watchedPage(context, { consoleFrom: base });
    await page.goto(`${base}/?args=--data-dir%20whole`);
    await page.waitForFunction(() => window.kelvarroFirstFrame !== undefined && !Module.KelWeb.soundsArriving, null,
      { timeout: 30000 });
    const played = await replay(page, path.join(source, 'tests/drive/walkthrough_full.drive'), screen);
    assert.deepEqual(page.errors, []);
    // The frames still run at the end: nothing froze. A still page sleeps
    // up to 2 s between frames and catches the game clock up on waking.
    const f = played.frames;
    await page.waitForTimeout(2500);
    const later = await gameState(page);
    assert.ok(later.frame > f + 5, 'the frames go on after the ending');
    assert.ok(played.sounds.includes('ending'), `the ending was heard; heard: ${played.sounds.join(' ')}`);
    await context.close();
  })));
});
