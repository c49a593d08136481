// The web build's figures, measured in one browser session and printed as one table:
//   - a phone's first visit over a phone network (Chromium's DevTools throttling: 1.6 Mbit/s down,
//     750 kbit/s up, 150 ms latency, the CPU four times slower), in a fresh context each: load to
//     the first frame (median of three), the bytes that arrived before it (the page's resource
//     timing: bodies as sent, compressed, and headers) and every byte the server sent until the
//     sounds had landed and the service worker had stored the site;
//   - the second visit under the same throttling, served by the service worker (median of three);
//   - draw calls a second on the idle menu once settled (five seconds, counted on WebGL's calls);
//   - load to first frame unthrottled, first and second visit (median of five);
//   - every screen's busiest frame (the busiest run frame, each panel open, the settings) at a
//     phone's canvas (786x1704), drawn by the engine on the web renderer (build/web/bench/
//     framebench.js), by the same engine with every picture in a texture of its own (as before its
//     atlas), and by bench/web/plain.js, a minimal page of its own that builds the same picture from
//     the scene's description (its own text rasters, one atlas, one draw); the three take turns,
//     each frame waited for, and each ratio is the median of the rounds' ratios. The pictures are
//     read back and compared pixel for pixel.
// The site is served by web/serve.py, as ./play --web serves it (precompressed, revalidated).
// Usage: node tests/web/measure.mjs [--only=frames]   (after scripts/web.sh --build-only --browser-tests, and
//        cmake --build build/web --target framebench for the frame figure)
import { copyFileSync, existsSync, mkdirSync } from 'node:fs';
import path from 'node:path';
import { GamePage, PHONE, buildDir, launchChromium, requireSite, root, serveSite } from './harness.mjs';

const FIRST_FRAME_RUNS = 5;
const THROTTLED_RUNS = 3;
const FRAME_ROUNDS = 20;
const FRAMES_PER_ROUND = 10;
const PHONE_NETWORK = { offline: false, latency: 150, downloadThroughput: 200000, uploadThroughput: 93750 };
const PHONE_CPU_SLOWDOWN = 4;

const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

async function throttle(context, page) {
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', PHONE_NETWORK);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: PHONE_CPU_SLOWDOWN });
}

// The first frame's time and the bytes that had arrived by then, from the page's own timing.
const firstFrameFigures = (page) => page.evaluate(() => {
  const at = window.Module.firstFrameMs;
  const entries = [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')];
  return { ms: at, bytesBefore: entries.filter((e) => e.responseEnd <= at).reduce((sum, e) => sum + e.transferSize, 0) };
});

async function phoneFirstVisit(browser, server) {
  const context = await browser.newContext(PHONE);
  const page = await context.newPage();
  await throttle(context, page);
  const game = new GamePage(page);
  const before = server.bytesSent();
  await page.goto(server.url, { waitUntil: 'load', timeout: 120_000 });
  await game.waitForLine('tarnwold: first frame', { timeout: 120_000 });
  const first = await firstFrameFigures(page);
  // Everything else of the visit: the sounds, then the worker's copy of the site.
  await page.waitForFunction(() => window.Module.audioLanded, null, { timeout: 120_000 });
  await page.evaluate(() => navigator.serviceWorker.ready);
  await game.pause(1500);  // the last answers on their way
  const allBytes = server.bytesSent() - before;
  const second = [];
  for (let i = 0; i < THROTTLED_RUNS; ++i) {
    await game.reload();
    second.push((await firstFrameFigures(page)).ms);
  }
  await context.close();
  return { ...first, allBytes, secondMs: median(second) };
}

async function idleMenuDrawCalls(browser, server) {
  const context = await browser.newContext(PHONE);
  await context.addInitScript(() => {
    window.drawCalls = 0;
    for (const name of ['drawArrays', 'drawElements']) {
      const original = WebGLRenderingContext.prototype[name];
      WebGLRenderingContext.prototype[name] = function (...args) { window.drawCalls += 1; return original.apply(this, args); };
    }
  });
  const game = await GamePage.open(context, server.url);
  await game.pause(2000);  // settled
  const before = await game.page.evaluate(() => window.drawCalls);
  await game.pause(5000);
  const perSecond = ((await game.page.evaluate(() => window.drawCalls)) - before) / 5;
  await context.close();
  return perSecond;
}

async function firstVisit(browser, server) {
  const context = await browser.newContext(PHONE);
  const game = await GamePage.open(context, server.url);
  await game.page.evaluate(() => navigator.serviceWorker.ready);
  await game.pause(500);
  const second = [];
  for (let i = 0; i < FIRST_FRAME_RUNS; ++i) {
    await game.reload();
    second.push(await game.page.evaluate(() => window.Module.firstFrameMs));
  }
  await context.close();
  return { secondVisitMs: median(second) };
}

async function coldFirstFrames(browser, server) {
  const times = [];
  for (let i = 0; i < FIRST_FRAME_RUNS; ++i) {
    const context = await browser.newContext(PHONE);
    const game = await GamePage.open(context, server.url);
    times.push(await game.page.evaluate(() => window.Module.firstFrameMs));
    await context.close();
  }
  return median(times);
}

async function frameTimes(browser) {
  // The measuring pages are not part of the site: they are served from the build folder.
  const benchDir = path.join(buildDir, 'bench');
  if (!existsSync(path.join(benchDir, 'framebench.js'))) return null;
  mkdirSync(benchDir, { recursive: true });
  for (const f of ['framebench.html', 'plain.js']) copyFileSync(path.join(root, 'bench/web', f), path.join(benchDir, f));
  const server = await serveSite(buildDir);
  try {
    return await timeScreens(browser, server);
  } finally {
    await server.close();
  }
}

const ENGINE = 0, WITHOUT_ATLAS = 1, PLAIN = 2;

// Each screen in turn: staged in both engines, prepared by the minimal page, the pictures compared,
// then rounds in which the three draw in turn (which goes first rotates).
async function timeScreens(browser, server) {
  const context = await browser.newContext({ viewport: { width: 540, height: 960 }, deviceScaleFactor: 1 });
  const page = await context.newPage();
  page.on('pageerror', (e) => console.error('framebench page: ' + e.message));
  await page.goto(server.url + 'bench/framebench.html');
  await page.waitForFunction(() => window.bench && window.bench.done, null, { timeout: 120_000 });
  const names = await page.evaluate(() => window.bench.ready && window.bench.names);
  if (!names) throw new Error('the engines could not be opened in the browser');
  const screens = [];
  for (let i = 0; i < names.length; ++i) {
    const frame = await page.evaluate((index) => window.bench.stage(index), i);
    if (!frame) {
      screens.push({ name: names[i], missing: true });
      continue;
    }
    const plain = await page.evaluate((f) => window.plain.setup(f, '../assets/'), frame);
    const pixels = await page.evaluate(([a, b, c]) => ({ plain: window.drawers.compare(a, c), before: window.drawers.compare(a, b) }),
      [ENGINE, WITHOUT_ATLAS, PLAIN]);
    const orders = [[ENGINE, WITHOUT_ATLAS, PLAIN], [WITHOUT_ATLAS, PLAIN, ENGINE], [PLAIN, ENGINE, WITHOUT_ATLAS]];
    await page.evaluate((o) => window.drawers.round(o, 5), orders[0]);  // warm up all three
    const rounds = [];
    for (let round = 0; round < FRAME_ROUNDS; ++round)
      rounds.push(await page.evaluate(([o, n]) => window.drawers.round(o, n), [orders[round % 3], FRAMES_PER_ROUND]));
    // Each round's figures were taken moments apart, under the same load: their ratios are the
    // figures, their medians over the rounds the ones printed.
    screens.push({
      name: frame.name, quads: frame.quads, drawCalls: frame.drawCalls, drawCallsBefore: frame.drawCallsWithoutAtlas,
      plainDrawCalls: plain.drawCalls, pixels,
      engineMs: median(rounds.map((r) => r[ENGINE])), beforeMs: median(rounds.map((r) => r[WITHOUT_ATLAS])),
      plainMs: median(rounds.map((r) => r[PLAIN])),
      ratio: median(rounds.map((r) => r[ENGINE] / r[PLAIN])), ratioBefore: median(rounds.map((r) => r[WITHOUT_ATLAS] / r[PLAIN])),
    });
  }
  await context.close();
  return screens;
}

// "same pixels", or how many of the picture's pixels differ and by how much at most (0-255).
const samePixels = (c) => (c.differing === 0 ? 'same pixels' : `${c.differing} px differ (<= ${c.largest})`);

const mb = (bytes) => `${(bytes / 1e6).toFixed(2)} MB`;

async function main() {
  // --only=frames: the screens' frame figures alone.
  const framesOnly = process.argv.includes('--only=frames');
  requireSite();
  const server = await serveSite();
  const browser = await launchChromium();
  try {
    const rows = [['figure', 'measured', 'reference', 'ratio', 'goal']];
    if (!framesOnly) {
      const phone = [];
      for (let i = 0; i < THROTTLED_RUNS; ++i) phone.push(await phoneFirstVisit(browser, server));
      const byTime = [...phone].sort((a, b) => a.ms - b.ms)[Math.floor(phone.length / 2)];
      const idle = await idleMenuDrawCalls(browser, server);
      const visit = await firstVisit(browser, server);
      const cold = await coldFirstFrames(browser, server);
      rows.push(
        ['phone network, first visit: load to first frame (median of 3)', `${byTime.ms.toFixed(0)} ms`, 'goal 3000 ms', (byTime.ms / 3000).toFixed(2), '< 3 s'],
        ['phone network, first visit: bytes before the first frame', mb(byTime.bytesBefore), 'all of the visit ' + mb(byTime.allBytes), (byTime.bytesBefore / byTime.allBytes).toFixed(2), '-'],
        ['phone network, first visit: every byte sent (worker included)', mb(byTime.allBytes), 'goal 3 MB', (byTime.allBytes / 3e6).toFixed(2), '< 3 MB'],
        ['phone network, second visit (service worker, median of 3)', `${byTime.secondMs.toFixed(0)} ms`, 'goal 1000 ms', (byTime.secondMs / 1000).toFixed(2), '< 1 s'],
        ['idle menu, draw calls a second (settled, 5 s)', idle.toFixed(1), 'goal 1', idle.toFixed(2), '< 1'],
        ['unthrottled: load to first frame, first visit (median of 5)', `${cold.toFixed(0)} ms`, 'goal 1000 ms', (cold / 1000).toFixed(2), '< 1 s'],
        ['unthrottled: load to first frame, second visit (median of 5)', `${visit.secondVisitMs.toFixed(0)} ms`, 'goal 1000 ms', (visit.secondVisitMs / 1000).toFixed(2), '< 1 s'],
      );
    }
    const frames = await frameTimes(browser);
    if (frames) {
      for (const f of frames) {
        if (f.missing) {
          rows.push([f.name, 'not staged', 'the game did not reach the screen', '-', '<= 1.10']);
          continue;
        }
        rows.push([`${f.name}: engine as before (${f.drawCallsBefore} draws)`, `${f.beforeMs.toFixed(3)} ms`,
          `minimal page ${f.plainMs.toFixed(3)} ms`, f.ratioBefore.toFixed(3), '<= 1.10']);
        rows.push([`${f.name}: engine (${f.quads} quads, ${f.drawCalls} draw${f.drawCalls === 1 ? '' : 's'})`,
          `${f.engineMs.toFixed(3)} ms`, `minimal page ${f.plainMs.toFixed(3)} ms`, f.ratio.toFixed(3),
          `<= 1.10; ${samePixels(f.pixels.plain)}; as before: ${samePixels(f.pixels.before)}`]);
      }
    } else {
      rows.push(['every screen\'s busiest frame', 'not measured', 'build it: cmake --build build/web --target framebench', '-', '<= 1.10']);
    }
    const widths = rows[0].map((_, i) => Math.max(...rows.map((r) => r[i].length)));
    // Names, references and goals to the left, figures to the right.
    const left = (i) => i === 0 || i === 2 || i === 4;
    for (const r of rows) console.log(r.map((c, i) => (left(i) ? c.padEnd(widths[i]) : c.padStart(widths[i]))).join('  ').trimEnd());
    console.log(`(Chromium ${browser.version()}, headless, SwiftShader WebGL; phone context 393x852 at 2x; served by web/serve.py)`);
    const measured = frames && frames.find((f) => !f.missing);
    if (measured) console.log(`(frames: a phone's canvas, 786x1704 = ${measured.pixels.plain.pixels} px; the minimal page draws each ` +
      'in one draw; "as before": the engine with every picture in a texture of its own and clips as scissor boxes)');
  } finally {
    await browser.close();
    await server.close();
  }
}

await main();
