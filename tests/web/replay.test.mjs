// Replays in the browser: a recording made on the desktop plays on the page
// (chosen or dropped) as kravtool plays it; the page's "Save replay" gives a
// recording that kravtool plays to the page's very screen; a file that is no
// recording the page can play is refused with its reason.
//   KRAV_WEB_SITE, KRAVTOOL, CHROMIUM as for browser.test.mjs
import {after, before, describe, test} from 'node:test';
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import {CHROMIUM, CHROMIUM_ARGS, H, KRAVTOOL, ROOT, SITE, W, chromium, differences, picture, serve,
        waitForPicture, work} from './support.mjs';

// A recording as the desktop writes one: the shipped files in its header,
// then keys at exact model times.
function recording(events, end) {
  const b64 = (name) => fs.readFileSync(path.join(ROOT, 'data', name)).toString('base64');
  return '# VORTANEL recording, format 1\n# program KRAV\n# version 1.0.0\n# started 2031-12-31 23:59:45\n' +
         `# file KRAV.REC base64 ${b64('KRAV.REC')}\n# file CLOCK.DLL base64 ${b64('CLOCK.DLL')}\n` + events +
         (end === undefined ? '' : `# end ${end}\n`);
}

// kravtool's shots of a recording (with shot lines added), as colour numbers.
function playedByKravtool(text, shots) {
  const dir = fs.mkdtempSync(path.join(work, 'replay-'));
  const game = path.join(dir, 'game');
  fs.mkdirSync(game);
  for (const f of fs.readdirSync(path.join(ROOT, 'data'))) fs.copyFileSync(path.join(ROOT, 'data', f), path.join(game, f));
  const lines = shots.map(([t, name]) => `${t} shot ${name}.txt\n`).join('');
  const withShots = text.replace(/(# end [^\n]*\n)?$/, lines + '$1');
  fs.writeFileSync(path.join(dir, 'game.rec'), withShots);
  const r = spawnSync(KRAVTOOL, ['run', '--dir', game, '--keys', path.join(dir, 'game.rec'), '--shots', dir],
                      {encoding: 'utf8'});
  assert.equal(r.status, 0, r.stderr);
  const out = {};
  for (const [, name] of shots) {
    const letters = fs.readFileSync(path.join(dir, `${name}.txt`), 'latin1').replace(/[^A-P]/g, '');
    assert.equal(letters.length, W * H, name);
    out[name] = Uint8Array.from(letters, (c) => c.charCodeAt(0) - 65);
  }
  return out;
}

async function waitFor(page, fn, what, timeout = 20000) {
  try {
    await page.waitForFunction(fn, null, {timeout, polling: 50});
  } catch (e) {
    assert.fail(`${what}: ${e.message.split('\n')[0]}`);
  }
}

// Drops a file on the page as a browser does when one is dragged onto it.
async function drop(page, name, text) {
  await page.evaluate(([n, t]) => {
    const data = new DataTransfer();
    data.items.add(new File([t], n, {type: 'text/plain'}));
    for (const type of ['dragover', 'drop'])
      document.body.dispatchEvent(new DragEvent(type, {dataTransfer: data, bubbles: true, cancelable: true}));
  }, [name, text]);
}

describe('replays in the browser', {concurrency: true}, () => {
  let server, url, browser;

  before(async () => {
    assert.ok(fs.existsSync(path.join(SITE, 'vortanel-replay.js')), `no bundle with replays in ${SITE}`);
    ({server, url} = await serve(SITE, '/games/vortanel/'));
    browser = await chromium.launch({executablePath: CHROMIUM, args: CHROMIUM_ARGS});
  });

  after(async () => {
    if (browser) await browser.close();
    if (server) server.close();
    fs.rmSync(work, {recursive: true, force: true});
  });

  async function freshPage() {
    const context = await browser.newContext({viewport: {width: 960, height: 760}, acceptDownloads: true});
    const page = await context.newPage();
    const problems = [];
    page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
    page.on('console', (m) => {
      if (m.type() === 'error') problems.push(`console error: ${m.text()}`);
    });
    await page.goto(url);
    await waitFor(page, () => window.vortanel.run && window.vortanel.run.ready, 'the program starts');
    return {page, problems};
  }

  // The desktop's recording: a game started at an odd model time, the
  // briefing closed, a flight, Esc: the exit prompt waits on a still screen.
  const desktop = recording('9.016666666 key SPACE\n12.504000001 key ESC\n13.1 key UP\n13.4 key LEFT\n' +
                            '14.000000123 key ESC\n', '24');

  test('a recording made on the desktop plays when chosen, as kravtool plays it', async () => {
    const expected = playedByKravtool(desktop, [[16, 'prompt']]);
    const {page, problems} = await freshPage();
    const file = path.join(work, 'desktop.rec');
    fs.writeFileSync(file, desktop);
    await page.setInputFiles('#replay-file', file);
    await waitFor(page, () => window.vortanel.run && window.vortanel.run.replay === 'desktop.rec' &&
                              window.vortanel.run.ready, 'the replay starts');
    // The player's keys do nothing during a replay.
    await page.keyboard.press(' ');
    await page.keyboard.press('x');
    await waitForPicture(page, expected.prompt, 'the exit prompt of the recording');
    await waitFor(page, () => window.vortanel.run.ended, 'the replay ends by itself', 30000);
    assert.equal(await page.evaluate(() => window.vortanel.run.status), 0);
    assert.match(await page.textContent('#notice'), /O replay de desktop\.rec terminou/);
    // It wrote nothing of the game folder.
    const stored = await page.evaluate(() => Array.from(window.vortanel.run.module.FS.readFile('/krav/KRAV.REC')));
    assert.deepEqual(Buffer.from(stored), fs.readFileSync(path.join(ROOT, 'data/KRAV.REC')));
    assert.deepEqual(problems, []);
    await page.context().close();
  });

  test('what was played saves as a recording that kravtool plays to the same screen', async () => {
    const {page, problems} = await freshPage();
    await page.waitForTimeout(9500);  // the title
    await page.keyboard.press(' ');
    await page.waitForTimeout(3500);  // the briefing
    await page.keyboard.press('Escape');
    await page.waitForTimeout(700);
    await page.keyboard.press('ArrowUp');
    await page.waitForTimeout(400);
    await page.keyboard.press('Escape');  // the exit prompt: the screen stays still
    await page.waitForTimeout(1500);
    const shown = await picture(page);
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save-replay')]);
    assert.match(download.suggestedFilename(), /^vortanel-KRAV-\d{8}-\d{6}\.rec$/);
    const saved = fs.readFileSync(await download.path(), 'utf8');
    assert.match(saved, /^# VORTANEL recording, format 1\n# program KRAV\n/);
    const keys = saved.split('\n').filter((l) => / key /.test(l));
    assert.equal(keys.length, 4, saved.slice(-400));
    // The prompt as kravtool draws it 1.5 s after the last key (it opens in about 1.1 s).
    const last = Number(keys[keys.length - 1].split(' ')[0]);
    const expected = playedByKravtool(saved, [[(last + 1.5).toFixed(9), 'prompt']]);
    assert.equal(differences(shown, expected.prompt), 0, 'the page showed what the recording replays to');

    // Dropped on the page, the saved recording plays there too.
    await drop(page, 'saved.rec', saved);
    await waitFor(page, () => window.vortanel.run && window.vortanel.run.replay === 'saved.rec' &&
                              window.vortanel.run.ready, 'the replay of the dropped file starts');
    await waitForPicture(page, expected.prompt, 'the exit prompt, replayed');
    assert.deepEqual(problems, []);
    await page.context().close();
  });

  test('a file of another format is refused with its reason', async () => {
    const {page, problems} = await freshPage();
    await drop(page, 'newer.rec', '# VORTANEL recording, format 2\n# program KRAV\n');
    await waitFor(page, () => window.vortanel.run && window.vortanel.run.replay === 'newer.rec' &&
                              window.vortanel.run.ended, 'the refusal');
    assert.match(await page.textContent('#notice'),
                 /Não é possível ver newer\.rec: a recording in format 2; this program reads format 1\./);
    await page.keyboard.press('x');  // starts the game again
    await waitFor(page, () => window.vortanel.run && !window.vortanel.run.replay && window.vortanel.run.ready,
                  'the game starts again');
    assert.deepEqual(problems, []);
    await page.context().close();
  });
});
