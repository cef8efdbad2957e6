// The web bundle in headless Chromium, served from a subfolder by a plain
// static server: what the page shows is compared with the headless host's
// frames of the same programs (kravtool run), keys are real key events, and
// the game folder is checked across reloads.
//   KRAV_WEB_SITE  the bundle folder (default build-web/site)
//   KRAVTOOL       the native kravtool (default build/kravtool)
//   CHROMIUM       the browser (default /usr/bin/chromium)
//   KRAV_WEB_ZIP   the package of ./package.sh web, to test it as a static
//                  host serves it (default: the bundle folder itself)
import {after, before, describe, test} from 'node:test';
import assert from 'node:assert/strict';
import {spawn, spawnSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import vm from 'node:vm';
import zlib from 'node:zlib';

import {CHROMIUM, CHROMIUM_ARGS, H, KRAVTOOL, ROOT, SITE, W, chromium, differences, headless, headlessNotes,
        picture, serve, waitForPicture, work} from './support.mjs';

// The records file with its last two lines at -1 points, so a game that
// scores nothing still earns a place.
function recordsWithRoom() {
  const lines = fs.readFileSync(path.join(ROOT, 'data/KRAV.REC'), 'latin1').split('\r\n').filter((l) => l);
  return lines.map((l, i) => (i >= 7 ? l.slice(0, 24) + '    -1' : l)).join('\r\n') + '\r\n';
}

async function waitFor(page, fn, what, timeout = 20000) {
  try {
    await page.waitForFunction(fn, null, {timeout, polling: 50});
  } catch (e) {
    assert.fail(`${what}: ${e.message.split('\n')[0]}`);
  }
}

const ready = (page) => waitFor(page, () => window.vortanel.run && window.vortanel.run.ready, 'the program starts');
const ended = (page) => waitFor(page, () => window.vortanel.run && window.vortanel.run.ended, 'the program ends');

// A file of the game folder as the running program's file system has it.
function gameFile(page, name) {
  return page.evaluate((n) => {
    const FS = window.vortanel.run.module.FS;
    try {
      return Array.from(FS.readFile('/krav/' + n)).map((b) => String.fromCharCode(b)).join('');
    } catch (e) {
      return null;
    }
  }, name);
}

// What the page's storage holds: every record's name and text.
function storedFiles(page) {
  return page.evaluate(() => new Promise((resolve, reject) => {
    const open = indexedDB.open('vortanel');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const tx = open.result.transaction('files', 'readonly');
      const names = tx.objectStore('files').getAllKeys();
      const values = tx.objectStore('files').getAll();
      tx.oncomplete = () => {
        open.result.close();
        resolve(names.result.map((name, i) => ({name, text: String.fromCharCode(...values.result[i].bytes)})));
      };
    };
  }));
}

// Stores one of the player's files as a program's committed write stores it,
// and waits until it is in storage.
async function putGameFile(page, name, text) {
  await page.evaluate(([n, t]) => {
    window.vortanel.store.put(n, Uint8Array.from(t, (c) => c.charCodeAt(0)));
    return window.vortanel.store.stored();
  }, [name, text]);
}

// ---- The tests ------------------------------------------------------------------------

// Panel interior of the framed panel (80, 40)-(239, 120) above its last line,
// which holds what differs from game to game (the mission's target).
const PANEL = [{x: 84, y: 43, w: 152, h: 55}];
// KRAV-SET's menu window, and the calibration screen's first lines of text.
const MENU = [{x: 84, y: 60, w: 136, h: 48}];
const CALIBRATION = [{x: 32, y: 56, w: 256, h: 24}];
// The start-up screen's fixed lines: "I N I C I A N D O" and the credit line.
const STARTUP = [{x: 0, y: 56, w: W, h: 8}, {x: 0, y: 168, w: W, h: 8}];

// The worklet's tone generator against the desktop's (kravtool play --wav,
// the same generator the desktop program sounds with): the entries of each
// tune, fed to both at 48 kHz, give the same samples, but for the rounding of
// the 16-bit file. The entries' lengths come printed to the microsecond; each
// is taken back to the exact eighth of a note of the tune's tempo it is.
describe('the worklet\'s tone generator', () => {
  const source = fs.readFileSync(path.join(ROOT, 'host/web/page/vortanel-worklet.js'), 'utf8');
  const SpeakerSynth = vm.runInNewContext(`${source}\nSpeakerSynth;`, {});
  for (const [what, tune, tempo, lengths] of [
    ['the thrust', 'mbt255l64o0cd', 255, [64]],
    ['the low crash run', 'mbt155l64o0bagfedc', 155, [64]],
    ['the alarm', 'mbt155l54o3e', 155, [54]],
    ['a jingle up to the top octave', 'mbt180l16o4cego5cego6ceg', 180, [16]],
    ['a legato run with rests', 'mbt120ml l8o2cp8dp16ef#g', 120, [8, 16]],
  ]) {
    // A note of length L lasts 240 / (tempo x L) seconds, of which a tone
    // or a rest entry is a eighths.
    const exact = (seconds) => {
      let best = Infinity;
      for (const l of lengths) {
        for (let a = 1; a <= 8; ++a) {
          const t = 30 * a / (tempo * l);
          if (Math.abs(t - seconds) < Math.abs(best - seconds)) best = t;
        }
      }
      assert.ok(Math.abs(best - seconds) < 1e-6, `${seconds} s is no eighth of a note`);
      return best;
    };
    test(`sounds ${what} as the desktop does`, () => {
      const dir = fs.mkdtempSync(path.join(work, 'synth-'));
      const r = spawnSync(KRAVTOOL, ['play', '--notes', path.join(dir, 'n.txt'), '--wav', path.join(dir, 'w.wav'), tune],
                          {encoding: 'utf8'});
      assert.equal(r.status, 0, r.stderr);
      const wav = fs.readFileSync(path.join(dir, 'w.wav'));
      const desktop = new Int16Array(wav.buffer.slice(wav.byteOffset + 44, wav.byteOffset + wav.length));
      const synth = new SpeakerSynth(48000, SpeakerSynth.LEVEL);
      for (const line of fs.readFileSync(path.join(dir, 'n.txt'), 'utf8').trim().split('\n')) {
        const f = line.split(' ');
        synth.entries.push(f[0] === 'tone' ? [+f[1], exact(+f[2])] : [0, exact(+f[1])]);
      }
      const ours = new Float32Array(desktop.length);
      for (let at = 0; at < ours.length; at += 128) synth.render(ours.subarray(at, Math.min(at + 128, ours.length)));
      let worst = 0, at = 0, peak = 0;
      for (let i = 0; i < desktop.length; ++i) {
        const ourSample = Math.round(Math.max(-1, Math.min(1, ours[i])) * 32767);
        if (Math.abs(ourSample - desktop[i]) > worst) [worst, at] = [Math.abs(ourSample - desktop[i]), i];
        peak = Math.max(peak, Math.abs(desktop[i]));
      }
      assert.ok(peak > 3000, `${what} sounds at all (peak ${peak})`);
      assert.ok(worst <= 1, `sample ${at} differs by ${worst} steps of 16 bits`);
      assert.equal(synth.idle(), true, 'every entry taken, the tune faded');
    });
  }
});

// ./play.sh web's server: the compressed copies to a browser that takes
// them, and another port when the one asked for is taken.
describe('the web server of ./play.sh web', () => {
  test('sends the brotli or gzip copy with the file\'s type, and takes a free port', async () => {
    const busy = http.createServer().listen(0, '127.0.0.1');
    await new Promise((resolve) => busy.on('listening', resolve));
    const taken = busy.address().port;
    const server = spawn('python3', ['-u', path.join(ROOT, 'scripts/serve_web.py'), '--port', String(taken), SITE],
                         {stdio: ['ignore', 'pipe', 'inherit']});
    try {
      const said = await new Promise((resolve, reject) => {
        let out = '';
        server.stdout.on('data', (d) => {
          out += d;
          if (/Ctrl\+C/.test(out)) resolve(out);
        });
        server.on('exit', () => reject(new Error(out)));
      });
      const m = /in use; taking (\d+)\.\nVORTANEL in the browser: http:\/\/127\.0\.0\.1:(\d+)\//.exec(said);
      assert.ok(m && m[1] === m[2] && Number(m[1]) !== taken, said);
      const get = (name, encoding) => new Promise((resolve, reject) => {
        http.get({host: '127.0.0.1', port: Number(m[1]), path: '/' + name, headers: {'Accept-Encoding': encoding}},
                 (res) => {
                   const chunks = [];
                   res.on('data', (c) => chunks.push(c));
                   res.on('end', () => resolve({headers: res.headers, body: Buffer.concat(chunks)}));
                 }).on('error', reject);
      });
      const wasm = fs.readFileSync(path.join(SITE, 'vortanel.wasm'));
      for (const [accepted, sent, decode] of [['gzip, deflate, br', 'br', zlib.brotliDecompressSync],
                                              ['gzip', 'gzip', zlib.gunzipSync], ['identity', undefined, (b) => b]]) {
        const r = await get('vortanel.wasm', accepted);
        assert.equal(r.headers['content-type'], 'application/wasm');
        assert.equal(r.headers['content-encoding'], sent);
        assert.ok(decode(r.body).equals(wasm), `the program, sent for ${accepted}`);
      }
      assert.match((await get('', 'identity')).body.toString(), /<title>VORTANEL<\/title>/);
    } finally {
      server.kill();
      busy.close();
    }
  });
});

describe('the web bundle in Chromium', () => {
  let server, url, browser;
  let refs;

  before(async () => {
    assert.ok(fs.existsSync(path.join(SITE, 'index.html')), `no bundle in ${SITE}`);
    assert.ok(fs.existsSync(KRAVTOOL), `no kravtool at ${KRAVTOOL}`);
    refs = {
      ...headless({keys: '1 shot startup.txt\n9 shot title.txt\n', until: 10}),
      ...headless({keys: '9 key SPACE\n12 shot briefing.txt\n13 key ESC\n16 key ESC\n18 shot exit.txt\n', until: 19}),
      ...headless({keys: '9 key SPACE\n13 key ESC\n16 key ESC\n17.5 key S\n21 shot congratulation.txt\n',
                   until: 22, files: {'KRAV.REC': recordsWithRoom()}}),
      ...headless({keys: '9 key x\n12 shot records.txt\n', until: 13}),
      ...headless({keys: '3 shot damaged.txt\n', until: 4, files: {'KRAV.REC': 'NOBODY---  1\r\n'}}),
      ...headless({setup: true, keys: '0.8 shot menu.txt\n1 key V\n2.5 shot calibration.txt\n', until: 3}),
    };
    ({server, url} = await serve(SITE, '/games/vortanel/'));
    browser = await chromium.launch({executablePath: CHROMIUM, args: CHROMIUM_ARGS});
  });

  after(async () => {
    if (browser) await browser.close();
    if (server) server.close();
    fs.rmSync(work, {recursive: true, force: true});
  });

  // A fresh browser profile (empty storage) and its page, with the page's
  // errors and console errors collected.
  async function freshPage(options = {}) {
    // No service worker unless a test asks for one: it would serve the
    // page's requests from its cache, past the test's own routes.
    const context = await browser.newContext({viewport: {width: 960, height: 760}, serviceWorkers: 'block', ...options});
    // As a browser's autoplay rule has it, sound starts only once a key or a
    // tap resumes it (the test browser would start it at once).
    await context.addInitScript(() => {
      const Context = window.AudioContext;
      window.AudioContext = class extends Context {
        constructor(options) {
          super(options);
          this.suspend();
        }
      };
    });
    const problems = [];
    context.on('page', (page) => {
      page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
      page.on('console', (m) => {
        if (m.type() === 'error') problems.push(`console error: ${m.text()}`);
      });
    });
    const page = await context.newPage();
    return {page, problems};
  }

  describe('the programs', {concurrency: true}, () => {
    test('the start-up screen and then the title, equal to the headless frame', async () => {
      const {page, problems} = await freshPage();
      const start = Date.now();
      await page.goto(url);
      await waitForPicture(page, refs.startup, 'the start-up screen', {rects: STARTUP});
      const startup = Date.now() - start;
      await waitForPicture(page, refs.title, 'the revealed title');
      console.log(`# start-up screen after ${startup} ms, revealed title after ${Date.now() - start} ms`);
      // Letterboxed 4:3 in the stage, the canvas 320 x 200 scaled by the page
      // with hard edges, in a tall window and, after a resize, in a wide one.
      for (const size of [null, {width: 1400, height: 500}]) {
        if (size) await page.setViewportSize(size);
        await page.waitForTimeout(200);
        const shape = await page.evaluate(() => {
          const s = window.vortanel.screen, stage = document.getElementById('stage');
          return {w: s.clientWidth, h: s.clientHeight, cw: s.width, ch: s.height, sw: stage.clientWidth,
                  sh: stage.clientHeight, rendering: getComputedStyle(s).imageRendering};
        });
        const where = JSON.stringify(shape);
        assert.ok(Math.abs(shape.w * 3 - shape.h * 4) <= 4, `4:3: ${where}`);
        assert.ok(shape.w === shape.sw || shape.h === shape.sh, `as large as the stage allows: ${where}`);
        assert.deepEqual([shape.cw, shape.ch, shape.rendering], [W, H, 'pixelated'], where);
      }
      assert.equal(await page.isVisible('#touch'), false, 'no touch buttons without a touch screen');
      assert.deepEqual(problems, []);
      await page.context().close();
    });

    test('the space bar starts a game with its briefing; Esc, Esc and S end it', async () => {
      const {page, problems} = await freshPage();
      await page.goto(url);
      await waitForPicture(page, refs.title, 'the title');
      const scrolled = await page.evaluate(() => window.scrollY);
      await page.keyboard.press(' ');
      await waitForPicture(page, refs.briefing, 'the mission briefing', {rects: PANEL});
      assert.equal(await page.evaluate(() => window.scrollY), scrolled, 'the space bar does not scroll the page');
      await page.keyboard.press('Escape');  // closes the briefing: the flight begins
      await page.waitForTimeout(3000);
      await page.keyboard.press('Escape');
      await waitForPicture(page, refs.exit, 'the exit prompt', {rects: PANEL});
      await page.keyboard.press('S');
      await waitForPicture(page, refs.title, 'the title after the game');
      assert.deepEqual(problems, []);
      await page.context().close();
    });

    test('on a landscape phone the buttons sit beside the picture, and a name is typed on its letter pad', async () => {
      const {page, problems} = await freshPage({hasTouch: true, isMobile: true, viewport: {width: 844, height: 390}});
      await page.goto(url);
      await ready(page);
      await putGameFile(page, 'KRAV.REC', recordsWithRoom());
      await page.reload();
      await waitForPicture(page, refs.title, 'the title');
      const box = async (selector) => page.locator(selector).boundingBox();
      const [pad, screen, keys] = [await box('#touch .pad'), await box('#screen'), await box('#touch .keys')];
      assert.ok(pad.x + pad.width <= screen.x && screen.x + screen.width <= keys.x,
                `pad, picture, keys side by side: ${JSON.stringify({pad, screen, keys})}`);
      assert.ok(screen.height >= 340, `the picture takes the height under the bar: ${screen.height} px`);
      await page.tap('#touch button[data-key=" "]');
      await waitForPicture(page, refs.briefing, 'the mission briefing', {rects: PANEL});
      await page.tap('#touch button[data-key="Escape"]');
      await page.waitForTimeout(3000);
      await page.tap('#touch button[data-key="Escape"]');
      await waitForPicture(page, refs.exit, 'the exit prompt', {rects: PANEL});
      await page.tap('#touch .keys button[data-key="S"]');
      await waitForPicture(page, refs.congratulation, 'the congratulation', {rects: PANEL});
      await page.tap('#touch .keys button[data-letters]');
      for (const letter of ['Z', 'E', 'Backspace', 'E']) await page.tap(`#letters button[data-key="${letter}"]`);
      await page.tap('#letters button[data-key="Enter"]');
      await waitForPicture(page, refs.title, 'the title after the entry');
      assert.equal(await page.isVisible('#letters'), false, 'Enter closes the letter pad');
      await page.reload();
      await ready(page);
      assert.match(await gameFile(page, 'KRAV.REC'), /^ZE---------  1     2         0\r$/m);
      assert.deepEqual(problems, []);
      await page.context().close();
    });

    test('KRAV-SET calibrates, keeps CLOCK.DLL over a reload, and KRAV reads it', async () => {
      const {page, problems} = await freshPage();
      await page.goto(url);
      await ready(page);
      // The page starts the game; the setup program is one click away.
      await page.click('button[data-program="KRAV-SET"]');
      await waitFor(page, () => window.vortanel.run && window.vortanel.run.program === 'KRAV-SET' &&
                                window.vortanel.run.ready, 'KRAV-SET starts');
      assert.equal(await gameFile(page, 'CLOCK.DLL'), ' 10000 \r\n');
      await waitForPicture(page, refs.menu, 'the menu', {rects: MENU});
      await page.keyboard.press('V');
      await waitForPicture(page, refs.calibration, 'the calibration', {rects: CALIBRATION});
      await page.keyboard.press('-');
      await page.waitForTimeout(300);
      // Two presses sent together, so they come within one frame: both count.
      await Promise.all([page.keyboard.down('-'), page.keyboard.up('-'),
                         page.keyboard.down('-'), page.keyboard.up('-')]);
      await page.waitForTimeout(1000);
      await page.keyboard.press('Enter');
      await waitForPicture(page, refs.menu, 'the menu again', {rects: MENU});
      await page.keyboard.press('S');  // SAIR
      await ended(page);
      assert.equal(await gameFile(page, 'CLOCK.DLL'), ' 10300 \r\n');
      await waitFor(page, () => !document.getElementById('notice').hidden, 'the offer to start again');
      await page.evaluate(() => { window.endedRun = window.vortanel.run; });
      await page.keyboard.press('x');  // starts it again
      await waitFor(page, () => window.vortanel.run !== window.endedRun && window.vortanel.run.ready,
                    'KRAV-SET starts again');
      assert.equal(await gameFile(page, 'CLOCK.DLL'), ' 10300 \r\n', 'the new run reads the stored value');

      await page.goto(url);  // a reload, now of the game
      await ready(page);
      assert.equal(await gameFile(page, 'CLOCK.DLL'), ' 10300 \r\n', 'the game reads the new calibration');
      await waitForPicture(page, refs.title, 'the title with the new calibration');
      assert.deepEqual(problems, []);
      await page.context().close();
    });

    // Held for 1.2 s: presses at once, after 0.5 s and 10.9 a second after
    // that, 9 in all (each "-" in KRAV-SET's calibration is 100 more). The
    // count follows the hold as the page measured it, so a slow test driver
    // cannot make it pass or fail.
    for (const [how, options, hold] of [
      ['a held key (the browser\'s own repeat aside)', {}, async (page) => {
        await page.keyboard.down('-');
        await page.waitForTimeout(1200);
        await page.keyboard.up('-');
      }],
      ['a touch button held', {hasTouch: true, viewport: {width: 844, height: 390}}, async (page) => {
        const b = await page.locator('#touch button[data-key="-"]').boundingBox();
        const cdp = await page.context().newCDPSession(page);
        const at = [{x: b.x + b.width / 2, y: b.y + b.height / 2}];
        await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: at});
        await page.waitForTimeout(1200);
        await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
      }],
    ]) {
      test(`${how} repeats at the PC keyboard's pace`, async () => {
        const {page, problems} = await freshPage(options);
        await page.goto(url + '#setup');
        await ready(page);
        await waitForPicture(page, refs.menu, 'the menu', {rects: MENU});
        await page.keyboard.press('V');
        await waitForPicture(page, refs.calibration, 'the calibration', {rects: CALIBRATION});
        await page.evaluate(() => {
          window.held = {};
          for (const [down, up] of [['keydown', 'keyup'], ['pointerdown', 'pointerup']]) {
            window.addEventListener(down, () => { window.held.from = performance.now(); }, true);
            window.addEventListener(up, () => { window.held.to = performance.now(); }, true);
          }
        });
        await hold(page);
        await page.waitForTimeout(500);  // none after the release
        const held = await page.evaluate(() => window.held.to - window.held.from);
        await page.keyboard.press('Enter');
        await waitForPicture(page, refs.menu, 'the menu again', {rects: MENU});
        await page.keyboard.press('S');  // SAIR
        await ended(page);
        const presses = (Number((await gameFile(page, 'CLOCK.DLL')).trim()) - 10000) / 100;
        const due = [0, ...Array.from({length: 20}, (_, i) => 500 + i * 1000 / 10.9)];
        const expected = due.filter((t) => t < held).length;
        // A hold that ends within a few milliseconds of a due press may or may not get it.
        const close = due.some((t) => Math.abs(t - held) < 15);
        assert.ok(held > 1150 && held < 2000, `held for ${held.toFixed(0)} ms`);
        assert.ok(presses === expected || (close && Math.abs(presses - expected) === 1),
                  `${presses} presses in ${held.toFixed(0)} ms, ${expected} due`);
        assert.deepEqual(problems, []);
        await page.context().close();
      });
    }

    // Tab B (KRAV-SET) is opened first; tab A (KRAV) earns a record; then B
    // stores a calibration. After a reload both are there: a tab writes only
    // the file its program committed, never a stale copy of the other.
    test('a record earned in one tab and a calibration stored in another both survive', async () => {
      const {page, problems} = await freshPage();
      await page.goto(url);
      await ready(page);
      await putGameFile(page, 'KRAV.REC', recordsWithRoom());
      const setupTab = await page.context().newPage();
      await setupTab.goto(url + '#setup');
      await ready(setupTab);
      await waitForPicture(setupTab, refs.menu, 'the menu in tab B', {rects: MENU});
      await page.bringToFront();  // a hidden tab's program waits until it is shown
      await page.reload();
      await waitForPicture(page, refs.title, 'the title');
      await page.keyboard.press(' ');
      await waitForPicture(page, refs.briefing, 'the mission briefing', {rects: PANEL});
      await page.keyboard.press('Escape');
      await page.waitForTimeout(3000);
      await page.keyboard.press('Escape');
      await waitForPicture(page, refs.exit, 'the exit prompt', {rects: PANEL});
      await page.keyboard.press('S');
      await waitForPicture(page, refs.congratulation, 'the congratulation', {rects: PANEL});
      await page.keyboard.type('ZE');
      await page.keyboard.press('Enter');
      await waitForPicture(page, refs.title, 'the title after the entry');
      await setupTab.bringToFront();
      await setupTab.keyboard.press('V');
      await waitForPicture(setupTab, refs.calibration, 'the calibration in tab B', {rects: CALIBRATION});
      await setupTab.keyboard.press('-');
      await setupTab.waitForTimeout(300);
      await setupTab.keyboard.press('Enter');
      await waitForPicture(setupTab, refs.menu, 'the menu again in tab B', {rects: MENU});
      await setupTab.keyboard.press('S');  // SAIR: stores CLOCK.DLL
      await ended(setupTab);
      await page.bringToFront();
      await page.reload();
      await ready(page);
      assert.match(await gameFile(page, 'KRAV.REC'), /^ZE---------  1     2         0\r$/m);
      assert.equal(await gameFile(page, 'CLOCK.DLL'), ' 10100 \r\n');
      assert.deepEqual((await storedFiles(page)).map((f) => f.name), ['CLOCK.DLL', 'KRAV.REC'],
                       'only the player\'s files are stored');
      assert.deepEqual(problems, []);
      await page.context().close();
    });

    test('the player\'s files of an earlier build\'s store are read, and that store is left as it was', async () => {
      const {page, problems} = await freshPage();
      await page.goto(url);
      await ready(page);
      // Earlier builds kept the whole game folder in IndexedDB's "/krav".
      const records = recordsWithRoom().replace(/^[A-Z]+/, 'EARLIER');
      await page.evaluate((text) => new Promise((resolve, reject) => {
        const open = indexedDB.open('/krav', 21);
        open.onupgradeneeded = () => open.result.createObjectStore('FILE_DATA');
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const tx = open.result.transaction('FILE_DATA', 'readwrite');
          const put = (name, t) => tx.objectStore('FILE_DATA').put(
            {timestamp: new Date(), mode: 33206, contents: Uint8Array.from(t, (c) => c.charCodeAt(0))}, '/krav/' + name);
          put('KRAV.REC', text);
          put('KRAV-TIT.txt', 'an old picture');
          tx.oncomplete = () => {
            open.result.close();
            resolve();
          };
        };
      }), records);
      await page.reload();
      await ready(page);
      assert.equal(await gameFile(page, 'KRAV.REC'), records);
      assert.equal(await gameFile(page, 'CLOCK.DLL'), ' 10000 \r\n', 'what the earlier store lacks is the shipped file');
      assert.notEqual(await gameFile(page, 'KRAV-TIT.txt'), 'an old picture', 'the pictures come with the page');
      assert.deepEqual(await storedFiles(page), [], 'a load stores nothing, in the new store or the old');
      assert.equal(await page.evaluate(() => new Promise((resolve) => {
        const open = indexedDB.open('/krav');
        open.onsuccess = () => {
          const keys = open.result.transaction('FILE_DATA').objectStore('FILE_DATA').getAllKeys();
          keys.onsuccess = () => resolve(keys.result.length);
        };
      })), 2);
      assert.deepEqual(problems, []);
      await page.context().close();
    });

    test('a load stores nothing, and closing the tab at any moment of it keeps the stored files', async () => {
      const {page, problems} = await freshPage();
      // Every write of the page to IndexedDB, counted.
      await page.context().addInitScript(() => {
        window.storeWrites = 0;
        for (const f of ['put', 'add', 'delete', 'clear']) {
          const was = IDBObjectStore.prototype[f];
          IDBObjectStore.prototype[f] = function (...a) {
            ++window.storeWrites;
            return was.apply(this, a);
          };
        }
      });
      await page.goto(url);
      await ready(page);
      const records = recordsWithRoom().replace(/^[A-Z]+/, 'PLANTED');
      await putGameFile(page, 'KRAV.REC', records);
      await putGameFile(page, 'CLOCK.DLL', ' 9900 \r\n');
      const start = Date.now();
      await page.reload();
      await ready(page);
      const loadTime = Date.now() - start;
      await waitForPicture(page, refs.startup, 'the start-up screen', {rects: STARTUP});
      assert.equal(await page.evaluate(() => window.storeWrites), 0, 'a load writes nothing to storage');
      const context = page.context();
      await page.close();
      // From the first request to the running program and a little beyond:
      // the downloads, the compile, the storage's open and its read.
      const moments = Array.from({length: 30}, (_, i) => Math.round(i * loadTime * 1.3 / 29));
      for (const ms of moments) {
        const tab = await context.newPage();
        tab.goto(url).catch(() => {});
        await new Promise((resolve) => setTimeout(resolve, ms));
        await tab.close();
      }
      const last = await context.newPage();
      await last.goto(url);
      await ready(last);
      assert.equal(await gameFile(last, 'KRAV.REC'), records, `closed at ${moments.join(', ')} ms of the load`);
      assert.equal(await gameFile(last, 'CLOCK.DLL'), ' 9900 \r\n');
      assert.deepEqual(problems, []);
      await context.close();
    });

    test('a second tab of a program waits, with a line that says so; the other program runs beside it', async () => {
      const {page, problems} = await freshPage();
      await page.goto(url);
      await ready(page);
      const second = await page.context().newPage();
      await second.goto(url);
      await waitFor(second, () => window.vortanel.notice === 'busy' && !document.getElementById('notice').hidden,
                    'the second KRAV tab says KRAV runs elsewhere');
      assert.match(await second.textContent('#notice'), /KRAV já está aberto em outra aba/);
      await second.waitForTimeout(1000);
      assert.equal(await second.evaluate(() => window.vortanel.run.ready), false, 'the second KRAV does not run');
      const setupTab = await page.context().newPage();
      await setupTab.goto(url + '#setup');
      await ready(setupTab);
      await page.close();  // the first KRAV goes: the waiting tab starts it
      await ready(second);
      await second.bringToFront();
      await waitForPicture(second, refs.startup, 'the start-up screen in the second tab', {rects: STARTUP});
      assert.equal(await second.evaluate(() => document.getElementById('notice').hidden), true);
      assert.deepEqual(problems, []);
      await second.context().close();
    });

    // A calibration changed and not yet stored by the program's exit is stored
    // when the run ends in any of these ways, as on a closed window.
    for (const [how, leave] of [
      ['the tab is closed', async (page) => page.close()],
      ['the page switches to KRAV', async (page) => page.click('button[data-program="KRAV"]')],
    ]) {
      test(`a calibration is kept when ${how} right after the change`, async () => {
        const {page, problems} = await freshPage();
        await page.goto(url + '#setup');
        await ready(page);
        await waitForPicture(page, refs.menu, 'the menu', {rects: MENU});
        await page.keyboard.press('V');
        await waitForPicture(page, refs.calibration, 'the calibration', {rects: CALIBRATION});
        await page.keyboard.press('+');
        await page.keyboard.press('+');
        const context = page.context();
        await leave(page);
        const next = page.isClosed() ? await context.newPage() : page;
        if (next !== page) await next.goto(url);
        await waitFor(next, () => window.vortanel.run.program === 'KRAV' && window.vortanel.run.ready, 'KRAV starts');
        assert.equal(await gameFile(next, 'CLOCK.DLL'), ' 9800 \r\n');
        assert.deepEqual(problems, []);
        await context.close();
      });
    }

    // The sound in an AudioWorklet, and where a browser has none, in the
    // page's own script processor.
    for (const [output, prepare] of [
      ['worklet', async () => {}],
      ['script', (page) => page.addInitScript(() => { delete window.AudioWorkletNode; })],
    ]) {
      test(`the first key starts the sound, and a panel's tune sounds at its frequency (${output})`, async () => {
        const {page, problems} = await freshPage();
        await prepare(page);
        await page.goto(url);
        await waitForPicture(page, refs.title, 'the title');
        assert.equal(await page.evaluate(() => window.vortanel.audio.unlocked), false, 'no sound before a key');
        assert.equal(await page.textContent('#mute'), 'Toque para ligar o som');
        await page.evaluate(() => { window.vortanel.soundLog = []; });
        await page.keyboard.press('x');  // the next screen: the records in the framed panel, with its tune
        await waitFor(page, () => window.vortanel.audio.unlocked, 'the sound runs');
        assert.equal(await page.evaluate(() => window.vortanel.audio.kind), output);
        assert.equal(await page.textContent('#mute'), 'Som ligado');
        // The key that started the sound counts too: the records panel opens.
        await waitForPicture(page, refs.records, 'the records panel', {rects: PANEL});
        const {rate, samples} = await page.evaluate(() => {
          const log = window.vortanel.soundLog;
          window.vortanel.soundLog = null;
          const all = [];
          log.forEach((b) => b.forEach((v) => all.push(v)));
          return {rate: window.vortanel.audio.context.sampleRate, samples: all};
        });
        // The opening tune's first note, as the headless host's player took it.
        const first = headlessNotes('9 key x\n', 11).find((n) => n.kind === 'tone' && n.start >= 9);
        assert.equal(first && first.frequency, 4186, 'the headless run sounds the tune, from a C of 4186 Hz');
        const measured = loudestSteadyFrequency(samples, rate, first.seconds);
        assert.ok(Math.abs(measured - first.frequency) / first.frequency < 0.01,
                  `heard ${measured.toFixed(1)} Hz, the tune's first note is ${first.frequency} Hz`);
        assert.deepEqual(problems, []);
        await page.context().close();
      });
    }

    test('the page speaks Portuguese, and its English switch holds over a reload', async () => {
      const {page, problems} = await freshPage();
      await page.goto(url + '#setup');
      await ready(page);
      const words = () => page.evaluate(() => ({
        lang: document.documentElement.lang,
        mute: document.getElementById('mute').textContent,
        full: document.getElementById('fullscreen').textContent,
        notice: document.getElementById('notice').textContent,
      }));
      assert.deepEqual(await words(), {lang: 'pt-BR', mute: 'Toque para ligar o som', full: 'Tela cheia', notice: ''});
      await page.click('#language');  // a click, so the sound is on too
      await waitFor(page, () => document.getElementById('mute').textContent === 'Sound on', 'the sound is on');
      assert.deepEqual(await words(), {lang: 'en', mute: 'Sound on', full: 'Full screen', notice: ''});
      await page.reload();
      await ready(page);
      await waitForPicture(page, refs.menu, 'the menu', {rects: MENU});
      await page.keyboard.press('S');  // SAIR; the key turns the sound on
      await ended(page);
      await waitFor(page, () => !document.getElementById('notice').hidden, 'the offer to start again');
      await waitFor(page, () => document.getElementById('mute').textContent === 'Sound on', 'the sound is on');
      assert.deepEqual(await words(), {
        lang: 'en', mute: 'Sound on', full: 'Full screen',
        notice: 'KRAV-SET has ended. Press any key or tap the screen to start it again.',
      });
      await page.click('#language');
      assert.match((await words()).notice, /^O KRAV-SET terminou\./);
      assert.deepEqual(problems, []);
      await page.context().close();
    });

    test('a hidden tab sleeps, and shown again goes on where it was without a burst, keys and all', async () => {
      const {page, problems} = await freshPage();
      const session = await page.context().newCDPSession(page);
      await session.send('Performance.enable');
      const busy = async () => (await session.send('Performance.getMetrics')).metrics
        .find((m) => m.name === 'TaskDuration').value;
      // The page as the browser hides it: a test browser's pages all count as shown.
      const hide = (hidden) => page.evaluate((h) => {
        Object.defineProperty(document, 'hidden', {configurable: true, get: () => h});
        Object.defineProperty(document, 'visibilityState', {configurable: true, get: () => (h ? 'hidden' : 'visible')});
        document.dispatchEvent(new Event('visibilitychange'));
      }, hidden);
      await page.goto(url);
      // Hidden while the start-up screen loads the pictures (about 2 s of the
      // program's own time).
      await waitForPicture(page, refs.startup, 'the start-up screen', {rects: STARTUP});
      await hide(true);
      await page.waitForTimeout(300);  // the frame and the sleeps already under way
      const shown = await picture(page);
      const [before, start] = [await busy(), Date.now()];
      await page.waitForTimeout(5000);
      const share = (await busy() - before) / ((Date.now() - start) / 1000);
      assert.ok(share < 0.005, `hidden, the tab's main thread is busy ${(share * 100).toFixed(2)} % of the time`);
      assert.equal(differences(await picture(page), shown), 0, 'nothing moves while hidden');
      await hide(false);
      const took = await waitForPicture(page, refs.title, 'the title after the rest of the start-up');
      assert.ok(took > 700, `the title ${took} ms after the tab was shown: the loading went on where it was`);
      await page.keyboard.press(' ');
      await waitForPicture(page, refs.briefing, 'the mission briefing', {rects: PANEL});
      assert.deepEqual(problems, []);
      await page.context().close();
    });

    // As a static host has it: the site (or the package that KRAV_WEB_ZIP
    // names) under a sub-path of a plain python3 -m http.server.
    test('a plain static server under any sub-path: the game, its manifest, and offline after the first visit', async () => {
      const root = fs.mkdtempSync(path.join(work, 'host-'));
      const dir = path.join(root, 'games', 'vortanel');
      fs.mkdirSync(dir, {recursive: true});
      if (process.env.KRAV_WEB_ZIP) {
        const r = spawnSync('python3', ['-m', 'zipfile', '-e', process.env.KRAV_WEB_ZIP, dir], {encoding: 'utf8'});
        assert.equal(r.status, 0, r.stderr);
      } else {
        fs.cpSync(SITE, dir, {recursive: true});
      }
      const python = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', root],
                           {stdio: ['ignore', 'pipe', 'ignore']});
      try {
        const port = await new Promise((resolve, reject) => {
          let out = '';
          python.stdout.on('data', (d) => {
            out += d;
            const m = /port (\d+)/.exec(out);
            if (m) resolve(Number(m[1]));
          });
          python.on('exit', () => reject(new Error(`python3 -m http.server: ${out}`)));
        });
        const site = `http://127.0.0.1:${port}/games/vortanel/`;
        const {page, problems} = await freshPage({serviceWorkers: 'allow'});
        await page.goto(site);
        await waitForPicture(page, refs.startup, 'the start-up screen', {rects: STARTUP});
        const manifest = await page.evaluate(async () => {
          const link = document.querySelector('link[rel="manifest"]');
          const m = await (await fetch(link.href)).json();
          const icons = await Promise.all(m.icons.map(async (i) => (await fetch(new URL(i.src, link.href))).status));
          return {start: m.start_url, scope: m.scope, orientation: m.orientation, icons};
        });
        assert.deepEqual(manifest, {start: './', scope: './', orientation: 'landscape', icons: [200, 200, 200, 200]});
        // The worker has kept every file once it is active.
        await waitFor(page, async () => {
          const r = await navigator.serviceWorker.getRegistration();
          return r && r.active && r.active.state === 'activated';
        }, 'the service worker is active', 30000);
        await page.context().setOffline(true);
        await page.reload();
        await waitForPicture(page, refs.startup, 'the start-up screen without a network', {rects: STARTUP});
        await waitForPicture(page, refs.title, 'the title without a network');
        assert.equal(await page.evaluate(() => !!navigator.serviceWorker.controller), true);
        assert.deepEqual(problems, []);
        await page.context().close();
      } finally {
        python.kill();
      }
    });

    test('a damaged stored KRAV.REC ends with the program\'s message on the canvas', async () => {
      const {page, problems} = await freshPage();
      await page.goto(url);
      await ready(page);
      await putGameFile(page, 'KRAV.REC', 'NOBODY---  1\r\n');
      await page.reload();
      await waitForPicture(page, refs.damaged, 'the failure message');
      await page.keyboard.press('x');  // "Hit any key to return to system"
      await ended(page);
      assert.equal(await page.evaluate(() => window.vortanel.run.status), 1);
      await waitFor(page, () => !document.getElementById('notice').hidden, 'the offer to start again');
      assert.deepEqual(differences(await picture(page), refs.damaged), 0, 'the message stays on the canvas');
      assert.deepEqual(problems, []);
      await page.context().close();
    });
  });

  describe('failures before the program runs', () => {
    // What goes wrong before the program runs is one line in the player's
    // words, within a second of the page's start; without storage the game
    // still runs. One at a time, after the rest, so the time is the page's own.
    for (const [what, prepare, key, where, line] of [
      ['no WebAssembly', (page) => page.addInitScript(() => { delete window.WebAssembly; }), 'noWasm', '#notice',
       /^Este navegador não roda WebAssembly/],
      ['a failed download of the data', (page) => page.route('**/vortanel.data', (route) => route.abort()),
       'downloadFailed', '#notice', /^Não foi possível baixar o jogo/],
      ['a server without the program',
       (page) => page.route('**/vortanel.wasm', (route) => route.fulfill({status: 404})), 'downloadFailed', '#notice',
       /^Não foi possível baixar o jogo/],
      ['no IndexedDB', (page) => page.addInitScript(() => {
        Object.defineProperty(window, 'indexedDB', {value: undefined});
      }), 'notKept', '#status', /^Este navegador não guarda arquivos/],
    ]) {
      test(`${what} says so on the page`, async () => {
        const {page} = await freshPage();
        await prepare(page);
        await page.goto(url);
        const shown = where === '#status' ? () => window.vortanel.status : () => window.vortanel.notice;
        await waitFor(page, shown, `a line for ${what}`);
        const at = await page.evaluate(() => performance.now());
        assert.equal(await page.evaluate(shown), key);
        assert.match(await page.textContent(where), line);
        assert.ok(at < 1000, `the line came ${at.toFixed(0)} ms after the page's start`);
        if (key === 'notKept') {
          await waitForPicture(page, refs.startup, 'the start-up screen without storage', {rects: STARTUP});
        } else {
          assert.equal(await page.evaluate(() => window.vortanel.run.ready), false);
        }
        await page.context().close();
      });
    }
  });
});

// The frequency of the longest loud stretch of the samples (a note at least
// `seconds` x 0.6 long), from the rising zero crossings of its middle part.
function loudestSteadyFrequency(samples, rate, seconds) {
  const need = Math.floor(seconds * 0.6 * rate);
  let bestStart = -1, bestLength = 0, start = -1, quiet = 0;
  for (let i = 0; i <= samples.length; ++i) {
    const loud = i < samples.length && Math.abs(samples[i]) > 0.02;
    if (loud) {
      if (start < 0) start = i;
      quiet = 0;
    } else if (start >= 0 && ++quiet > rate / 1000) {  // a millisecond of silence ends a stretch
      const length = i - quiet - start;
      if (length > bestLength) [bestStart, bestLength] = [start, length];
      start = -1;
    }
  }
  assert.ok(bestLength >= need, `no steady note in the sound (longest ${bestLength} samples, need ${need})`);
  const from = bestStart + Math.floor(bestLength / 4), to = bestStart + Math.floor(bestLength * 3 / 4);
  let first = -1, last = -1, crossings = 0;
  for (let i = from + 1; i < to; ++i) {
    if (samples[i - 1] < 0 && samples[i] >= 0) {
      // Where between the two samples the wave crosses zero.
      const at = i - 1 + samples[i - 1] / (samples[i - 1] - samples[i]);
      if (first < 0) first = at;
      else ++crossings;
      last = at;
    }
  }
  return crossings * rate / (last - first);
}
