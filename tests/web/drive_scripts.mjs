// Every drive script of tests/drive, played in the browser build exactly as
// the desktop plays it headless: a fresh data folder each, its .args and
// .save.json applied. Usage: node drive_scripts.mjs [NAME...]
import fs from 'node:fs';
import path from 'node:path';
import { serve, launch, scriptUrl, runPage, stayLocal, source } from './harness.mjs';

const dir = path.join(source, 'tests/drive');
const wanted = process.argv.slice(2);
const stems = fs.readdirSync(dir).filter((f) => f.endsWith('.drive')).map((f) => f.slice(0, -6))
  .filter((s) => wanted.length === 0 || wanted.includes(s)).sort();
if (stems.length === 0) {
  console.error('no drive script matches');
  process.exit(2);
}

const { server, base } = await serve({ '/': path.join(source, 'build-web/page'), '/drive/': dir });
const browser = await launch();
let passed = 0, failed = 0;
const queue = stems.slice();
async function worker() {
  // One browser context per script: storage starts empty, as a fresh data folder does.
  for (let stem = queue.shift(); stem; stem = queue.shift()) {
    const context = await browser.newContext();
    await stayLocal(context);
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    let result;
    try {
      result = await runPage(page, scriptUrl(base, '/drive/', dir, stem));
    } catch (e) {
      result = { exit: -1, out: [String(e.message || e)] };
    }
    if (result.exit === 0 && errors.length === 0) {
      ++passed;
      console.log(`ok      ${stem}`);
    } else {
      ++failed;
      console.log(`FAILED  ${stem} (exit ${result.exit})`);
      for (const line of result.out.filter((l) => !l.startsWith('[debug]')).slice(-12)) console.log(`    ${line}`);
      for (const e of errors) console.log(`    page error: ${e}`);
    }
    await context.close();
  }
}
await Promise.all([worker(), worker(), worker(), worker()]);
await browser.close();
server.close();
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
