// The web build's figures, measured in one browser session and printed as one table:
//   - the download of a first visit: every byte the server sent until the service worker had
//     stored the whole build (headers included);
//   - load to first frame: from the start of the page's load to the game's first frame drawn, on a
//     first visit (nothing cached) and on a second (served by the service worker);
//   - the busiest run frame drawn by the engine on the web renderer (build/web/bench/framebench.js)
//     against a minimal WebGL page drawing the same quads with the same textures, vertices
//     prepared beforehand (bench/web/plain.html), timed alternately, each frame waited for; the
//     ratio is the median of the rounds' ratios.
// Usage: node tests/web/measure.mjs   (after scripts/web.sh --build-only --browser-tests, and
//        cmake --build build/web --target framebench for the frame figure)
import { copyFileSync, existsSync, mkdirSync } from 'node:fs';
import path from 'node:path';
import { GamePage, PHONE, launchChromium, requireSite, root, serveSite, siteDir } from './harness.mjs';

const FIRST_FRAME_RUNS = 5;
const FRAME_ROUNDS = 30;
const FRAMES_PER_ROUND = 20;

const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

async function firstVisit(browser, server) {
  const context = await browser.newContext(PHONE);
  const before = server.bytesSent();
  const game = await GamePage.open(context, server.url);
  const firstFrameMs = await game.page.evaluate(() => window.Module.firstFrameMs);
  // Every file of the build is in the offline cache once the worker is active.
  await game.page.evaluate(() => navigator.serviceWorker.ready);
  await game.pause(500);  // the last responses on their way
  const bytes = server.bytesSent() - before;
  const second = [];
  for (let i = 0; i < FIRST_FRAME_RUNS; ++i) {
    await game.reload();
    second.push(await game.page.evaluate(() => window.Module.firstFrameMs));
  }
  await context.close();
  return { bytes, firstFrameMs, secondVisitMs: median(second) };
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

// Draws `frames` frames on a page, each finished before the next (a one-pixel read waits for the
// GPU), and gives the mean milliseconds per frame.
async function timeFrames(page, drawName, frames) {
  return page.evaluate(({ drawName, frames }) => {
    const [draw, gl] = drawName === 'bench' ? [window.bench.draw, window.bench.gl] : [window.plain.draw, window.plain.gl];
    const pixel = new Uint8Array(4);
    const t0 = performance.now();
    for (let i = 0; i < frames; ++i) {
      draw();
      gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
    }
    return (performance.now() - t0) / frames;
  }, { drawName, frames });
}

async function frameTimes(browser, server) {
  const benchDir = path.join(siteDir, 'bench');
  if (!existsSync(path.join(benchDir, 'framebench.js'))) return null;
  mkdirSync(benchDir, { recursive: true });
  for (const f of ['framebench.html', 'plain.html', 'plain.js']) copyFileSync(path.join(root, 'bench/web', f), path.join(benchDir, f));
  const context = await browser.newContext({ viewport: { width: 540, height: 960 }, deviceScaleFactor: 1 });
  const engine = await context.newPage();
  await engine.goto(server.url + 'bench/framebench.html');
  await engine.waitForFunction(() => window.bench && window.bench.done, null, { timeout: 60_000 });
  const frame = await engine.evaluate(() => window.bench.ready && window.bench.frame);
  if (!frame) throw new Error('the busiest frame could not be built in the browser');
  const plainPage = await context.newPage();
  await plainPage.goto(server.url + 'bench/plain.html');
  const plain = await plainPage.evaluate((f) => window.plain.setup(f, '../assets/'), frame);

  const engineTimes = [];
  const plainTimes = [];
  await timeFrames(engine, 'bench', 10);  // warm up both
  await timeFrames(plainPage, 'plain', 10);
  for (let round = 0; round < FRAME_ROUNDS; ++round) {
    // Which goes first alternates, so neither always follows the other.
    if (round % 2) plainTimes.push(await timeFrames(plainPage, 'plain', FRAMES_PER_ROUND));
    engineTimes.push(await timeFrames(engine, 'bench', FRAMES_PER_ROUND));
    if (!(round % 2)) plainTimes.push(await timeFrames(plainPage, 'plain', FRAMES_PER_ROUND));
  }
  await context.close();
  // Each round's two figures were taken moments apart, under the same load: their ratio is the
  // figure, its median over the rounds the one printed.
  const ratio = median(engineTimes.map((t, i) => t / plainTimes[i]));
  return { ratio, engineMs: median(engineTimes), plainMs: median(plainTimes), quads: frame.quads, engineDrawCalls: frame.drawCalls, plainDrawCalls: plain.drawCalls };
}

async function main() {
  requireSite();
  const server = await serveSite();
  const browser = await launchChromium();
  try {
    const visit = await firstVisit(browser, server);
    const cold = await coldFirstFrames(browser, server);
    const frames = await frameTimes(browser, server);
    const rows = [
      ['figure', 'measured', 'reference', 'ratio', 'goal'],
      ['download of a first visit (all files, headers too)', `${(visit.bytes / 1e6).toFixed(2)} MB`, 'goal 3 MB', (visit.bytes / 3e6).toFixed(2), '< 3 MB'],
      ['load to first frame, first visit (median of 5)', `${cold.toFixed(0)} ms`, 'goal 1000 ms', (cold / 1000).toFixed(2), '< 1 s'],
      ['load to first frame, second visit (service worker)', `${visit.secondVisitMs.toFixed(0)} ms`, 'goal 1000 ms', (visit.secondVisitMs / 1000).toFixed(2), '< 1 s'],
    ];
    if (frames) {
      rows.push([`busiest run frame, engine on WebGL (${frames.quads} quads, ${frames.engineDrawCalls} draws)`,
        `${frames.engineMs.toFixed(3)} ms`, `plain WebGL ${frames.plainMs.toFixed(3)} ms (${frames.plainDrawCalls} draws)`,
        frames.ratio.toFixed(3), '<= 1.10']);
    } else {
      rows.push(['busiest run frame', 'not measured', 'build it: cmake --build build/web --target framebench', '-', '<= 1.10']);
    }
    const widths = rows[0].map((_, i) => Math.max(...rows.map((r) => r[i].length)));
    for (const r of rows) console.log(r.map((c, i) => (i === 0 || i === 2 ? c.padEnd(widths[i]) : c.padStart(widths[i]))).join('  '));
    console.log(`(Chromium ${browser.version()}, headless, SwiftShader WebGL; phone context 393x852 at 2x)`);
  } finally {
    await browser.close();
    await server.close();
  }
}

await main();
