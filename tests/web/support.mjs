// What the web tests and the web benchmark share: where the bundle, the
// native kravtool and Chromium are, the headless host's frames and notes of
// the same programs (kravtool run), and reading the page's canvas.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

export {chromium} from 'playwright-core';
export {serve} from './server.mjs';

export const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const SITE = process.env.KRAV_WEB_SITE || path.join(ROOT, 'build-web/site');
export const KRAVTOOL = process.env.KRAVTOOL || path.join(ROOT, 'build/kravtool');
export const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';
// The network is closed: Chromium is kept from looking for it.
export const CHROMIUM_ARGS = ['--disable-background-networking', '--disable-component-update', '--disable-sync',
                              '--no-first-run', '--disable-quic', '--autoplay-policy=user-gesture-required'];

export const W = 320, H = 200;
const PALETTE = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF];

// ---- The headless host's frames ------------------------------------------------

export const work = fs.mkdtempSync(path.join(os.tmpdir(), 'krav-web-'));

// Runs a program on the headless host in a fresh copy of data/ (with
// `files` replaced) and returns its shots as 64,000 colour numbers each.
export function headless({setup = false, keys, until, files = {}}) {
  const dir = fs.mkdtempSync(path.join(work, 'run-'));
  const game = path.join(dir, 'game');
  fs.mkdirSync(game);
  for (const f of fs.readdirSync(path.join(ROOT, 'data'))) fs.copyFileSync(path.join(ROOT, 'data', f), path.join(game, f));
  for (const [name, text] of Object.entries(files)) fs.writeFileSync(path.join(game, name), text, 'latin1');
  fs.writeFileSync(path.join(dir, 'keys.txt'), keys);
  const args = ['run', ...(setup ? ['--setup'] : []), '--dir', game, '--keys', path.join(dir, 'keys.txt'),
                '--shots', dir, '--until', String(until)];
  const r = spawnSync(KRAVTOOL, args, {encoding: 'utf8'});
  assert.ok(r.status === 0 || r.status === 1, `kravtool ${args.join(' ')}: ${r.stderr}`);
  const shots = {};
  for (const f of fs.readdirSync(dir).filter((f) => f.endsWith('.txt') && f !== 'keys.txt')) {
    const letters = fs.readFileSync(path.join(dir, f), 'latin1').replace(/[^A-P]/g, '');
    assert.equal(letters.length, W * H, f);
    shots[path.basename(f, '.txt')] = Uint8Array.from(letters, (c) => c.charCodeAt(0) - 65);
  }
  return shots;
}

// ---- The page ---------------------------------------------------------------------

// The canvas's picture as colour numbers (-1 for a colour off the palette),
// worked out in the page.
export async function picture(page) {
  const letters = await page.evaluate((palette) => {
    const c = window.vortanel.picture;
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const index = new Map(palette.map((rgb, i) => [rgb, i]));
    let text = '';
    for (let i = 0; i < d.length; i += 4) {
      const n = index.get((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
      text += n === undefined ? '?' : String.fromCharCode(65 + n);
    }
    return text;
  }, PALETTE);
  return Int16Array.from(letters, (ch) => (ch === '?' ? -1 : ch.charCodeAt(0) - 65));
}

// How many pixels of `rects` differ between the canvas and `expected`.
export function differences(actual, expected, rects = [{x: 0, y: 0, w: W, h: H}]) {
  let n = 0;
  for (const r of rects) {
    for (let y = r.y; y < r.y + r.h; ++y) {
      for (let x = r.x; x < r.x + r.w; ++x) n += actual[y * W + x] !== expected[y * W + x] ? 1 : 0;
    }
  }
  return n;
}

// Waits until the canvas equals `expected` in `rects`; returns the time it took.
export async function waitForPicture(page, expected, what, {rects, timeout = 40000} = {}) {
  const start = Date.now();
  let last = -1;
  while (Date.now() - start < timeout) {
    last = differences(await picture(page), expected, rects);
    if (last === 0) return Date.now() - start;
    await page.waitForTimeout(50);
  }
  if (process.env.KRAV_WEB_FAILED) await page.screenshot({path: path.join(process.env.KRAV_WEB_FAILED, `${what}.png`)});
  assert.fail(`${what}: the canvas never matched the headless frame (${last} pixels differ at the end)`);
}

// The notes that the headless host's player took: start, tone or rest, frequency, length.
export function headlessNotes(keys, until) {
  const dir = fs.mkdtempSync(path.join(work, 'notes-'));
  const game = path.join(dir, 'game');
  fs.mkdirSync(game);
  for (const f of fs.readdirSync(path.join(ROOT, 'data'))) fs.copyFileSync(path.join(ROOT, 'data', f), path.join(game, f));
  fs.writeFileSync(path.join(dir, 'keys.txt'), keys);
  const notes = path.join(dir, 'notes.txt');
  const r = spawnSync(KRAVTOOL, ['run', '--dir', game, '--keys', path.join(dir, 'keys.txt'), '--notes', notes,
                                 '--until', String(until)], {encoding: 'utf8'});
  assert.equal(r.status, 0, r.stderr);
  return fs.readFileSync(notes, 'utf8').trim().split('\n').map((line) => {
    const f = line.split(' ');
    return f[1] === 'tone' ? {start: +f[0], kind: 'tone', frequency: +f[2], seconds: +f[3]}
                           : {start: +f[0], kind: 'rest', frequency: 0, seconds: +f[2]};
  });
}

