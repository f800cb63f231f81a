// How long the page's 2D canvas takes to draw whole frames of the game, in
// headless Chromium (software raster): the title and the first cell at the
// window's 450x720 and the design's 720x1152. Prints one line a view and
// size. Build the page first (cmake --preset web && cmake --build --preset
// web); KEL_WEB_NODE_MODULES names the node packages (build/web-node/node_modules).
import path from 'node:path';
import { serve, launch, designToPage, stayLocal, source } from '../../tests/web/harness.mjs';

const { server, base } = await serve({
  '/': path.join(source, 'build-web/page'),
  '/drive/': path.join(source, 'tests/drive'),
});
const browser = await launch();
const frames = 120;

async function state(page) {
  return JSON.parse(await page.evaluate(() => (window.kelvarroStarted ? Module.UTF8ToString(Module._kel_web_state()) : '{}')));
}
async function until(page, pred) {
  for (let i = 0; i < 300; ++i) {
    const s = await state(page);
    if (pred(s)) return s;
    await page.waitForTimeout(100);
  }
  throw new Error('the page did not get there');
}
// Draws `frames` whole frames, each read back so the raster work is done
// inside the measurement; answers milliseconds a frame (median of 5 runs).
async function measure(page) {
  await page.waitForTimeout(1500);  // every picture of the view decoded
  return page.evaluate((n) => {
    const ctx = document.getElementById('kelvarro').getContext('2d');
    const runs = [];
    for (let r = 0; r < 5; ++r) {
      const t0 = performance.now();
      for (let i = 0; i < n; ++i) {
        Module._kel_web_draw();
        ctx.getImageData(0, 0, 1, 1);
      }
      runs.push((performance.now() - t0) / n);
    }
    runs.sort((a, b) => a - b);
    return runs[2];
  }, frames);
}

for (const [w, h] of [[450, 720], [720, 1152]]) {
  const page = await browser.newPage({ viewport: { width: w, height: h } });
  await stayLocal(page.context());
  await page.goto(`${base}/?args=--data-dir%20bench&save=/drive/responses_first_cell.save.json`);
  await until(page, (s) => s.scene === 'TitleScene');
  console.log(`2d canvas ${w}x${h} title: ${(await measure(page)).toFixed(2)} ms a frame`);
  const s = await state(page);
  const [x, y] = designToPage(s.objects.startBtn[0], s.objects.startBtn[1], w, h);
  await page.waitForTimeout(500);
  await page.mouse.click(x, y);
  await until(page, (t) => t.scene === 'GameScene' && !t.fading);
  console.log(`2d canvas ${w}x${h} first cell: ${(await measure(page)).toFixed(2)} ms a frame`);
  await page.close();
}
await browser.close();
server.close();
