// How fast the page comes up on a phone (390x844 at 3x, touch) in headless
// Chromium: the bytes fetched before the first whole title frame and the
// time to it on throttled lines (Chromium's network emulation), with the
// host sending the compressed copies and with a host sending files as they
// are; then a second visit with the network cut, served by the service
// worker. Prints one line a figure. Build the page first (cmake --preset
// web && cmake --build --preset web); KEL_WEB_NODE_MODULES names the node
// packages (build/web-node/node_modules). Usage: node bench/web/load.mjs [PAGE_DIR]
import path from 'node:path';
import { serve, launch, stayLocal, source, untilInPage, offlineReady } from '../../tests/web/harness.mjs';

const pageDir = path.resolve(process.argv[2] || path.join(source, 'build-web/page'));
const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const lines = [
  { name: '10 Mbit/s, 40 ms', bps: 10e6, latency: 40 },
  { name: '1.6 Mbit/s, 150 ms', bps: 1.6e6, latency: 150 },
];
const browser = await launch();

// Opens the page once in a fresh profile; answers the time of the first
// whole frame (ms from navigation) and the bytes on the wire before it.
async function visit(base, line) {
  const context = await browser.newContext(PHONE);
  await stayLocal(context);
  const page = await context.newPage();
  if (line) {
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', {
      offline: false, latency: line.latency, downloadThroughput: line.bps / 8, uploadThroughput: line.bps / 8,
    });
  }
  await page.goto(`${base}/?args=--data-dir%20bench`);
  await page.waitForFunction(() => window.kelvarroFirstFrame !== undefined, null, { timeout: 120000 });
  const got = await page.evaluate(() => {
    const t = window.kelvarroFirstFrame;
    const entries = [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')];
    const before = entries.filter((e) => e.responseEnd <= t);
    const paint = performance.getEntriesByName('first-contentful-paint')[0];
    return { ms: t, bytes: before.reduce((n, e) => n + e.transferSize, 0), files: before.length,
      cover: paint ? paint.startTime : NaN };
  });
  return { ...got, page, context };
}

for (const plain of [false, true]) {
  const { server, base } = await serve({ '/': pageDir }, { plain });
  const host = plain ? 'files as they are' : 'compressed copies';
  for (const line of lines) {
    const v = await visit(base, line);
    console.log(`page load, ${host}, ${line.name}: ${(v.bytes / 1e6).toFixed(3)} MB in ${v.files} files before the title, loading bar at ${Math.round(v.cover)} ms, title at ${Math.round(v.ms)} ms`);
    await v.context.close();
  }
  if (!plain) {
    // The second visit: the service worker has the files, the network is cut.
    const v = await visit(base, null);
    await untilInPage(v.page, offlineReady, 'the service worker and its cache');
    const runs = [];
    for (let i = 0; i < 5; ++i) {
      await v.context.setOffline(true);
      await v.page.reload();
      await v.page.waitForFunction(() => window.kelvarroFirstFrame !== undefined, null, { timeout: 30000 });
      runs.push(await v.page.evaluate(() => window.kelvarroFirstFrame));
    }
    runs.sort((a, b) => a - b);
    console.log(`page load, second visit offline: title at ${Math.round(runs[2])} ms (median of 5; ${runs.map(Math.round).join(', ')})`);
    await v.context.close();
  }
  server.close();
}
await browser.close();
