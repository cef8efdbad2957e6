// The web bundle's figures in headless Chromium, served as ./play.sh web
// serves it (scripts/serve_web.py, with the compressed copies):
// - the bundle's size (raw, gzip, brotli) and the bytes on the wire of a
//   first visit up to the revealed title (what the page loads; the service
//   worker's copy for offline visits comes after, from the same files);
// - the time from page load to the start-up screen and to the revealed title
//   (the canvas equal to the headless host's frames);
// - the tab's CPU on the title, in a flight and in KRAV-SET's menu over
//   SECONDS each, at device pixel ratio 1 and 3 (Chrome's performance
//   metrics: the renderer's main-thread task time; and the CPU time of the
//   renderer and of all of Chromium's processes);
// - in the flight: the share of display frames that bring a new picture
//   (beside the share of sixtieths of a second in which the game's picture
//   changes at all, from the headless host), and the sound's late deliveries
//   (entries the worklet found missing; late script-processor callbacks in
//   the fallback, measured in a flight of its own).
// Prints a table, and with --json one JSON line more.
//   node bench/web_bench.mjs [SECONDS] [--json]      (default 10)
// Uses tests/web's packages (./test.sh or scripts/setup.sh installs them) and
// the bundle in build-web/site (KRAV_WEB_SITE), kravtool in build (KRAVTOOL).
import {spawn} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import {CHROMIUM, CHROMIUM_ARGS, ROOT, SITE, chromium, headless, waitForPicture, work} from
  '../tests/web/support.mjs';

const args = process.argv.slice(2);
const SECONDS = Number(args.find((a) => /^\d+(\.\d+)?$/.test(a)) || 10);
const JSON_OUT = args.includes('--json');
const LOADS = 3;  // page loads for the start-up times; the median is shown

const PANEL = [{x: 84, y: 43, w: 152, h: 55}];
const STARTUP = [{x: 0, y: 56, w: 320, h: 8}, {x: 0, y: 168, w: 320, h: 8}];

function sizes() {
  const build = fs.readFileSync(path.join(SITE, 'vortanel-build.js'), 'utf8');
  const files = [...build.matchAll(/^ *"([^"]+)": \d+/gm)].map((m) => m[1]).concat(['vortanel-build.js',
                                                                                     'vortanel-sw.js']);
  const rows = files.map((f) => {
    const body = fs.readFileSync(path.join(SITE, f));
    const br = path.join(SITE, f + '.br');
    return {file: f, raw: body.length, gzip: zlib.gzipSync(body, {level: 9}).length,
            brotli: fs.existsSync(br) ? fs.statSync(br).size : body.length};
  });
  const sum = (list) => list.reduce((a, r) => ({raw: a.raw + r.raw, gzip: a.gzip + r.gzip, brotli: a.brotli + r.brotli}),
                                    {raw: 0, gzip: 0, brotli: 0});
  return {rows, program: sum(rows.filter((r) => /^vortanel\.(wasm|js|data)$/.test(r.file))), all: sum(rows)};
}

// ./play.sh web's server on a free port.
function serveLikePlay() {
  const server = spawn('python3', ['-u', path.join(ROOT, 'scripts/serve_web.py'), '--port', '0', SITE],
                       {stdio: ['ignore', 'pipe', 'inherit']});
  return new Promise((resolve, reject) => {
    let out = '';
    server.stdout.on('data', (d) => {
      out += d;
      const m = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(out);
      if (m) resolve({server, url: m[0]});
    });
    server.on('exit', () => reject(new Error(`serve_web.py: ${out}`)));
  });
}

// The share of sixtieths of a second in which the headless host's picture
// changes, in a flight driven as the benchmark drives it.
function headlessChangingShare() {
  const lines = ['9 key SPACE', '12.5 key ENTER'];
  for (let t = 14; t < 21; t += 0.25) lines.push(`${t.toFixed(2)} key UP`);
  const n = 300;
  for (let i = 0; i < n; ++i) lines.push(`${(15 + i / 60).toFixed(4)} shot s${String(i).padStart(3, '0')}.txt`);
  const shots = headless({keys: lines.join('\n') + '\n', until: 21});
  let changed = 0;
  for (let i = 1; i < n; ++i) {
    const a = shots[`s${String(i - 1).padStart(3, '0')}`], b = shots[`s${String(i).padStart(3, '0')}`];
    if (a.some((v, k) => v !== b[k])) ++changed;
  }
  return changed / (n - 1);
}

const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];

async function main() {
  const refs = {
    ...headless({keys: '1 shot startup.txt\n9 shot title.txt\n', until: 10}),
    ...headless({keys: '9 key SPACE\n12 shot briefing.txt\n', until: 13}),
  };
  const {server, url} = await serveLikePlay();
  const browser = await chromium.launch({executablePath: CHROMIUM, args: CHROMIUM_ARGS});
  const browserSession = await browser.newBrowserCDPSession();
  const result = {seconds: SECONDS, size: sizes(), startup: [], title: [], wire: 0, cpu: {}, frames: {}, audio: {}};
  try {
    // ---- Start-up times and the bytes on the wire, each in a fresh profile
    for (let i = 0; i < LOADS; ++i) {
      const context = await browser.newContext({viewport: {width: 960, height: 760}});
      const page = await context.newPage();
      const session = await context.newCDPSession(page);
      await session.send('Network.enable');
      let wire = 0;
      session.on('Network.loadingFinished', (e) => { wire += e.encodedDataLength; });
      const start = Date.now();
      await page.goto(url);
      await waitForPicture(page, refs.startup, 'the start-up screen', {rects: STARTUP});
      result.startup.push(Date.now() - start);
      await waitForPicture(page, refs.title, 'the revealed title');
      result.title.push(Date.now() - start);
      result.wire = Math.max(result.wire, wire);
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
    const open = async (address, ratio, {worklet = true} = {}) => {
      const context = await browser.newContext({viewport: {width: 960, height: 760}, deviceScaleFactor: ratio,
                                                serviceWorkers: 'block'});
      if (!worklet) await context.addInitScript(() => { delete window.AudioWorkletNode; });
      const page = await context.newPage();
      const session = await context.newCDPSession(page);
      await session.send('Performance.enable');
      await page.goto(address);
      return {context, page, session};
    };
    // Counts, at every display frame, whether the page drew a new picture.
    const countFrames = (page) => page.evaluate(() => {
      window.frameCount = {frames: 0, fresh: 0, last: window.vortanel.frames.drawn, on: true};
      (function tick() {
        requestAnimationFrame(() => {
          const c = window.frameCount, drawn = window.vortanel.frames.drawn;
          if (!c.on) return;
          ++c.frames;
          if (drawn !== c.last) ++c.fresh;
          c.last = drawn;
          tick();
        });
      })();
    });
    const flight = async (ratio, options) => {
      const {context, page, session} = await open(url, ratio, options);
      await waitForPicture(page, refs.title, 'the title');
      await page.keyboard.press(' ');  // also starts the sound
      await waitForPicture(page, refs.briefing, 'the mission briefing', {rects: PANEL});
      await page.keyboard.press('Enter');  // answers the briefing: the flight begins
      await page.waitForTimeout(1500);
      await countFrames(page);
      const before = await page.evaluate(() => ({...window.vortanel.audio.stats}));
      // Thrust up a few times a second, now and then sideways.
      const cpu = await measure(page, session, async (stopped) => {
        for (let i = 0; !stopped(); ++i) {
          await page.keyboard.press('ArrowUp');
          if (i % 4 === 1) await page.keyboard.press(i % 8 === 1 ? 'ArrowLeft' : 'ArrowRight');
          await page.waitForTimeout(250);
        }
      });
      const frames = await page.evaluate(() => {
        window.frameCount.on = false;
        return window.frameCount;
      });
      const audio = await page.evaluate((b) => {
        const s = window.vortanel.audio.stats, a = window.vortanel.audio;
        return {kind: a.kind, rate: a.context.sampleRate, starved: s.starved - b.starved, late: s.late - b.late,
                callbacks: s.callbacks - b.callbacks};
      }, before);
      await context.close();
      return {cpu, frames, audio};
    };

    for (const ratio of [1, 3]) {
      const at = ratio === 1 ? '' : ` @${ratio}`;
      {
        const {context, page, session} = await open(url, ratio);
        await waitForPicture(page, refs.title, 'the title');
        await page.mouse.click(480, 400);  // a click starts the sound, as a player's first key would
        await page.waitForTimeout(300);
        result.cpu['KRAV title' + at] = await measure(page, session);
        await context.close();
      }
      {
        const f = await flight(ratio);
        result.cpu['KRAV flight' + at] = f.cpu;
        result.frames['flight' + at] = f.frames;
        result.audio['flight' + at] = f.audio;
      }
      {
        const {context, page, session} = await open(url + '#setup', ratio);
        await page.waitForFunction(() => window.vortanel.run && window.vortanel.run.ready);
        await page.mouse.click(480, 400);
        await page.waitForTimeout(2000);
        result.cpu['KRAV-SET menu' + at] = await measure(page, session);
        await context.close();
      }
    }
    result.audio['flight, no worklet'] = (await flight(1, {worklet: false})).audio;
    result.changing = headlessChangingShare();
  } finally {
    await browser.close();
    server.kill();
    fs.rmSync(work, {recursive: true, force: true});
  }

  // ---- The table
  const kib = (n) => (n / 1024).toFixed(1);
  console.log('bundle file                     raw KiB   gzip KiB brotli KiB');
  for (const r of result.size.rows) {
    console.log(`${r.file.padEnd(29)} ${kib(r.raw).padStart(9)} ${kib(r.gzip).padStart(10)} ${kib(r.brotli).padStart(10)}`);
  }
  for (const [name, s] of [['wasm + js + data', result.size.program], ['the whole site', result.size.all]]) {
    console.log(`${name.padEnd(29)} ${kib(s.raw).padStart(9)} ${kib(s.gzip).padStart(10)} ${kib(s.brotli).padStart(10)}`);
  }
  console.log(`bytes on the wire, first visit to the title: ${kib(result.wire)} KiB`);
  console.log();
  console.log(`page load to start-up screen: ${median(result.startup)} ms, to revealed title: ${median(result.title)} ms ` +
              `(median of ${LOADS}: ${result.startup.join(', ')} / ${result.title.join(', ')})`);
  console.log();
  console.log(`phase (${SECONDS} s)         main thread %  script %  renderer %  all Chromium %`);
  for (const [phase, c] of Object.entries(result.cpu)) {
    console.log(`${phase.padEnd(20)} ${c.task.toFixed(2).padStart(13)} ${c.script.toFixed(2).padStart(9)} ` +
                `${c.renderer.toFixed(2).padStart(11)} ${c.chromium.toFixed(2).padStart(15)}`);
  }
  console.log();
  for (const [phase, f] of Object.entries(result.frames)) {
    console.log(`${phase}: ${(100 * f.fresh / f.frames).toFixed(1)} % of ${f.frames} display frames brought a new ` +
                `picture; the game's picture changes in ${(100 * result.changing).toFixed(1)} % of sixtieths`);
  }
  for (const [phase, a] of Object.entries(result.audio)) {
    console.log(`sound in the ${phase}: ${a.kind} at ${a.rate} Hz, ` +
                (a.kind === 'worklet' ? `${a.starved} entries late` : `${a.late} of ${a.callbacks} callbacks late`));
  }
  if (JSON_OUT) console.log(JSON.stringify(result));
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
