// What a still page costs in headless Chromium: CPU time of every process of
// the browser (schedstat, nanoseconds) over STILL seconds on the still title
// and on a still view of the first cell, beside an idle page (a blank page
// of the same server) and a page running an empty animation-frame loop.
// Build the page first (cmake --preset web && cmake --build --preset web);
// KEL_WEB_NODE_MODULES names the node packages (build/web-node/node_modules).
// Usage: node bench/web/idle.mjs [PAGE_DIR] [STILL_SECONDS]
import fs from 'node:fs';
import path from 'node:path';
import { serve, launch, stayLocal, source } from '../../tests/web/harness.mjs';

const pageDir = path.resolve(process.argv[2] || path.join(source, 'build-web/page'));
const still = Number(process.argv[3] || 20);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Every process this one started (the browser, its renderers, GPU and
// helpers), but not this one.
function tree(pid) {
  const all = [pid];
  for (let i = 0; i < all.length; ++i) {
    for (const t of fs.readdirSync(`/proc/${all[i]}/task`, { withFileTypes: true })) {
      try {
        const kids = fs.readFileSync(`/proc/${all[i]}/task/${t.name}/children`, 'utf8').trim();
        if (kids) all.push(...kids.split(/\s+/).map(Number));
      } catch { /* gone */ }
    }
  }
  return all;
}
function cpuNs() {
  let ns = 0;
  for (const p of tree(process.pid).slice(1)) {
    try {
      for (const t of fs.readdirSync(`/proc/${p}/task`))
        ns += Number(fs.readFileSync(`/proc/${p}/task/${t}/schedstat`, 'utf8').split(' ')[0]);
    } catch { /* gone */ }
  }
  return ns;
}
// Per cent of a core the whole browser spends over `still` seconds, from now.
// (A renderer that ends meanwhile takes its time with it: none does on a still page.)
async function cpu() {
  const a = cpuNs();
  await sleep(still * 1000);
  return ((cpuNs() - a) / 1e7 / still).toFixed(3);
}

const { server, base } = await serve({ '/': pageDir });
const figures = [];
async function measure(label, url, ready) {
  const browser = await launch();
  const context = await browser.newContext({ viewport: { width: 450, height: 720 } });
  await stayLocal(context);
  const page = await context.newPage();
  await page.goto(url);
  if (ready) await ready(page);
  await sleep(3000);
  figures.push([label, await cpu()]);
  await browser.close();
}
const blank = 'data:text/html,<title>idle</title>';
await measure('an idle page', blank);
await measure('an empty animation-frame loop', 'data:text/html,<script>(function f(){requestAnimationFrame(f)})()</script>');
const title = async (page) =>
  page.waitForFunction(() => window.kelvarroFirstFrame !== undefined, null, { timeout: 120000 });
await measure('the still title', `${base}/?args=--data-dir%20idle`, title);
// "はじめから" starts a new game on the first cell's first view.
await measure('a still view of the first cell', `${base}/?args=--data-dir%20idle2`, async (page) => {
  await title(page);
  await sleep(1000);
  const at = await page.evaluate(() => {
    const arg = Module.KelWeb.cstr('TitleSceneController.startBtn');
    try {
      return JSON.parse(Module.UTF8ToString(Module._kel_web_target(arg)));
    } finally {
      Module._free(arg);
    }
  });
  if (!at) throw new Error('no start button on the title');
  // Canvas pixels are page pixels here: the canvas fills the page at a ratio of 1.
  if (at) await page.mouse.click(at[0], at[1]);
  await sleep(3000);
});
server.close();
for (const [label, v] of figures) console.log(`page CPU over ${still} s, ${label}: ${v} % of a core`);
