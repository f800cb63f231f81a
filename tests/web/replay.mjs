// Plays a drive script in the running page as a player would: real taps
// (touch on a phone, the mouse elsewhere) where the game shows each target,
// waits counted in the game's own frames, idle as the game reports it. Of
// the script's checks it holds the scene, the items and every sound, which
// must start in the page's audio graph: a player hears it. The other lines
// (screenshots, dumps, finer checks) belong to the headless run.
import fs from 'node:fs';

// Installed before the page loads: every source the audio graph starts,
// named by the clip it plays.
export function recordSounds() {
  window.kelvarroStartedSounds = [];
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function (...args) {
    let name = '?';
    const sounds = window.Module && Module.KelWeb && Module.KelWeb.sounds;
    for (const f in sounds || {}) if (sounds[f].buf === this.buffer) name = f.replace(/^Sounds\//, '').replace(/\.wav$/, '');
    window.kelvarroStartedSounds.push(name);
    return start.apply(this, args);
  };
}

async function state(page) {
  return JSON.parse(await page.evaluate(() => Module.UTF8ToString(Module._kel_web_state())));
}
async function target(page, name) {
  return page.evaluate((n) => {
    const arg = Module.KelWeb.cstr(n);
    try {
      return JSON.parse(Module.UTF8ToString(Module._kel_web_target(arg)));
    } finally {
      Module._free(arg);
    }
  }, name);
}
async function untilFrame(page, frame) {
  while ((await state(page)).frame < frame) await page.waitForTimeout(30);
}

// Plays `file` in `page` (at the title, started and drawn). Throws with the
// line that failed. Answers {lines, sounds: names heard, frames}.
export async function replay(page, file, { touch }) {
  const lines = fs.readFileSync(file, 'utf8').split('\n');
  let actionStart = 0;  // index into the started sounds where the last action began
  const heard = () => page.evaluate(() => window.kelvarroStartedSounds.slice());
  for (let n = 0; n < lines.length; ++n) {
    const line = lines[n].trim();
    if (!line || line.startsWith('#')) continue;
    const w = line.split(/\s+/);
    const where = `${file.split('/').pop()}:${n + 1}: ${line}`;
    const fail = async (why) => {
      const now = await state(page);
      const shown = Object.keys(now.objects || {}).filter((k) => /Panel|Window|Dialog|popUp/i.test(k));
      throw new Error(`${where}: ${why} (frame ${now.frame}, scene ${now.scene}, area ${now.area}, message "${now.message || ''}", ` +
        `items ${now.itemNames.join(' ')}, pending ${await target(page, 'pending')}, panels ${shown.join(' ')})`);
    };
    const s = await state(page);
    if (['tap', 'wait', 'frames', 'idle'].includes(w[0])) actionStart = (await heard()).length;
    if (w[0] === 'tap') {
      const name = w.slice(1).join(' ');
      const at = await target(page, name);
      if (!at) await fail(`no ${name} on screen`);
      const ratio = await page.evaluate(() => document.getElementById('kelvarro').width / innerWidth);
      const [x, y] = [at[0] / ratio, at[1] / ratio];
      if (touch) await page.touchscreen.tap(x, y); else await page.mouse.click(x, y);
      // The game has the tap once its frames took the page's events; then
      // two frames, as a drive script's press and release take.
      await page.waitForFunction(() => Module.KelWeb.events.length === 0, null, { polling: 10 });
      await untilFrame(page, (await state(page)).frame + 2);
    } else if (w[0] === 'wait') {
      await untilFrame(page, s.frame + Math.round(parseFloat(w[1]) * 60));
    } else if (w[0] === 'frames') {
      await untilFrame(page, s.frame + parseInt(w[1], 10));
    } else if (w[0] === 'idle') {
      const limit = s.frame + Math.round((w[1] ? parseFloat(w[1]) : 30) * 60);
      for (;;) {
        const now = await state(page);
        if (!(await target(page, 'pending'))) break;
        if (now.frame > limit) await fail('the game stayed busy');
        await page.waitForTimeout(30);
      }
    } else if (w[0] === 'expect' && ['scene', 'items', 'sound'].includes(w[1])) {
      // A player's frames come later than a script's: a check may need a moment.
      const until = (await state(page)).frame + 60;
      for (;;) {
        const now = await state(page);
        let ok;
        if (w[1] === 'scene') ok = now.scene === w[2];
        if (w[1] === 'items') ok = JSON.stringify(now.itemNames) === JSON.stringify(w.slice(2));
        if (w[1] === 'sound') ok = (await heard()).slice(actionStart).includes(w[2]);
        if (ok) break;
        if (now.frame > until) {
          await fail(w[1] === 'sound' ? `not heard; heard since the last action: ${(await heard()).slice(actionStart).join(' ')}`
            : `got scene ${now.scene}, items ${now.itemNames.join(' ')}`);
        }
        await page.waitForTimeout(30);
      }
    }
  }
  return { sounds: await heard(), frames: (await state(page)).frame };
}
