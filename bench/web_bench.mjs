// The web bundle's figures in headless Chromium: the bundle's size (raw and
// gzip), the time from page load to the start-up screen and to the revealed
// title (the canvas equal to the headless host's frames), and the tab's CPU on
// the title, in a flight and in KRAV-SET's menu over SECONDS each (Chrome's
// performance metrics: the renderer's main-thread task time; and the CPU time
// of the renderer and of all of Chromium's processes). Prints a table, and
// with --json one JSON line more.
//   node bench/web_bench.mjs [SECONDS] [--json]      (default 10)
// Uses tests/web's packages (./test.sh or scripts/setup.sh installs them) and
// the bundle in build-web/site (KRAV_WEB_SITE), kravtool in build (KRAVTOOL).
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import {CHROMIUM, CHROMIUM_ARGS, SITE, chromium, headless, serve, waitForPicture, work} from
  '../tests/web/support.mjs';

const args = process.argv.slice(2);
const SECONDS = Number(args.find((a) => /^\d+(\.\d+)?$/.test(a)) || 10);
const JSON_OUT = args.includes('--json');
const LOADS = 3;  // page loads for the start-up times; the median is shown

const PANEL = [{x: 84, y: 43, w: 152, h: 55}];
const STARTUP = [{x: 0, y: 56, w: 320, h: 8}, {x: 0, y: 168, w: 320, h: 8}];

function sizes() {
  const files = fs.readdirSync(SITE).sort();
  const rows = files.map((f) => {
    const body = fs.readFileSync(path.join(SITE, f));
    return {file: f, raw: body.length, gzip: zlib.gzipSync(body, {level: 9}).length};
  });
  const sum = (list) => list.reduce((a, r) => ({raw: a.raw + r.raw, gzip: a.gzip + r.gzip}), {raw: 0, gzip: 0});
  return {rows, program: sum(rows.filter((r) => /\.(wasm|js|data)$/.test(r.file) && r.file.startsWith('vortanel.'))),
          all: sum(rows)};
}

const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];

async function main() {
  const refs = {
    ...headless({keys: '1 shot startup.txt\n9 shot title.txt\n', until: 10}),
    ...headless({keys: '9 key SPACE\n12 shot briefing.txt\n', until: 13}),
  };
  const {server, url} = await serve(SITE, '/games/vortanel/');
  const browser = await chromium.launch({executablePath: CHROMIUM, args: CHROMIUM_ARGS});
  const browserSession = await browser.newBrowserCDPSession();
  const result = {seconds: SECONDS, size: sizes(), startup: [], title: [], cpu: {}};
  try {
    // ---- Start-up times, each in a fresh profile
    for (let i = 0; i < LOADS; ++i) {
      const context = await browser.newContext({viewport: {width: 960, height: 760}});
      const page = await context.newPage();
      const start = Date.now();
      await page.goto(url);
      await waitForPicture(page, refs.startup, 'the start-up screen', {rects: STARTUP});
      result.startup.push(Date.now() - start);
      await waitForPicture(page, refs.title, 'the revealed title');
      result.title.push(Date.now() - start);
      await context.close();
    }

    // ---- CPU over SECONDS
    const processes = async () => {
      const {processInfo} = await browserSession.send('SystemInfo.getProcessInfo');
      return processInfo;
    };
    const measure = async (page, session, keys) => {
      const m0 = (await session.send('Performance.getMetrics')).metrics;
      const p0 = await processes();
      const t0 = Date.now();
      let stop = false;
      const driver = keys ? keys(() => stop) : null;
      await page.waitForTimeout(SECONDS * 1000);
      stop = true;
      if (driver) await driver;
      const m1 = (await session.send('Performance.getMetrics')).metrics;
      const p1 = await processes();
      const wall = (Date.now() - t0) / 1000;
      const metric = (list, name) => list.find((m) => m.name === name).value;
      const cpuOf = (list, type) => list.filter((p) => !type || p.type === type).reduce((a, p) => a + p.cpuTime, 0);
      return {
        task: 100 * (metric(m1, 'TaskDuration') - metric(m0, 'TaskDuration')) / wall,
        script: 100 * (metric(m1, 'ScriptDuration') - metric(m0, 'ScriptDuration')) / wall,
        renderer: 100 * (cpuOf(p1, 'renderer') - cpuOf(p0, 'renderer')) / wall,
        chromium: 100 * (cpuOf(p1) - cpuOf(p0)) / wall,
      };
    };
    const open = async (address) => {
      const context = await browser.newContext({viewport: {width: 960, height: 760}});
      const page = await context.newPage();
      const session = await context.newCDPSession(page);
      await session.send('Performance.enable');
      await page.goto(address);
      return {context, page, session};
    };

    {
      const {context, page, session} = await open(url);
      await waitForPicture(page, refs.title, 'the title');
      await page.mouse.click(480, 400);  // a click starts the sound, as a player's first key would
      await page.waitForTimeout(300);
      result.cpu['KRAV title'] = await measure(page, session);
      await context.close();
    }
    {
      const {context, page, session} = await open(url);
      await waitForPicture(page, refs.title, 'the title');
      await page.keyboard.press(' ');
      await waitForPicture(page, refs.briefing, 'the mission briefing', {rects: PANEL});
      await page.keyboard.press('Enter');  // answers the briefing: the flight begins
      await page.waitForTimeout(1500);
      // Thrust up a few times a second, now and then sideways.
      result.cpu['KRAV flight'] = await measure(page, session, async (stopped) => {
        for (let i = 0; !stopped(); ++i) {
          await page.keyboard.press('ArrowUp');
          if (i % 4 === 1) await page.keyboard.press(i % 8 === 1 ? 'ArrowLeft' : 'ArrowRight');
          await page.waitForTimeout(250);
        }
      });
      await context.close();
    }
    {
      const {context, page, session} = await open(url + '#setup');
      await page.waitForFunction(() => window.vortanel.run && window.vortanel.run.ready);
      await page.mouse.click(480, 400);
      await page.waitForTimeout(2000);
      result.cpu['KRAV-SET menu'] = await measure(page, session);
      const latency = await page.evaluate(() => {
        const c = window.vortanel.audio && window.vortanel.audio.context;
        return c ? {base: c.baseLatency || 0, output: c.outputLatency || 0, rate: c.sampleRate, frames: window.vortanel.audio.node.bufferSize} : null;
      });
      result.audio = latency;
      await context.close();
    }
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(work, {recursive: true, force: true});
  }

  // ---- The table
  const kib = (n) => (n / 1024).toFixed(1);
  console.log('bundle file                raw KiB   gzip KiB');
  for (const r of result.size.rows) console.log(`${r.file.padEnd(24)} ${kib(r.raw).padStart(9)} ${kib(r.gzip).padStart(10)}`);
  console.log(`${'wasm + js + data'.padEnd(24)} ${kib(result.size.program.raw).padStart(9)} ${kib(result.size.program.gzip).padStart(10)}`);
  console.log(`${'whole folder'.padEnd(24)} ${kib(result.size.all.raw).padStart(9)} ${kib(result.size.all.gzip).padStart(10)}`);
  console.log();
  console.log(`page load to start-up screen: ${median(result.startup)} ms, to revealed title: ${median(result.title)} ms ` +
              `(median of ${LOADS}: ${result.startup.join(', ')} / ${result.title.join(', ')})`);
  console.log();
  console.log(`phase (${SECONDS} s)         main thread %  script %  renderer %  all Chromium %`);
  for (const [phase, c] of Object.entries(result.cpu)) {
    console.log(`${phase.padEnd(20)} ${c.task.toFixed(2).padStart(13)} ${c.script.toFixed(2).padStart(9)} ` +
                `${c.renderer.toFixed(2).padStart(11)} ${c.chromium.toFixed(2).padStart(15)}`);
  }
  if (result.audio) {
    const buffer = result.audio.frames / result.audio.rate;
    console.log();
    console.log(`audio: ${result.audio.rate} Hz, base latency ${(1000 * result.audio.base).toFixed(1)} ms, output ` +
                `latency ${(1000 * result.audio.output).toFixed(1)} ms, script processor buffer ${(1000 * buffer).toFixed(1)} ms`);
  }
  if (JSON_OUT) console.log(JSON.stringify(result));
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
