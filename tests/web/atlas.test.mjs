// The web renderer draws from shared atlas pages, cuts shapes to their clips itself and clears for
// a colour over the whole screen. Every screen's busiest frame at a phone's canvas must come out
// pixel for pixel as the minimal page (bench/web/plain.js) draws it from the scene's description
// with its own text rasters and its own atlas, and as the renderer drew it with every picture in a
// texture of its own and scissored clips up to texel ties where a clip cuts a scaled sprite (cut on
// the CPU, a pixel centre exactly between two texels may take the other); and it must take at most
// two draw calls. A picture placed off by a pixel, a neighbour bleeding in, a text or a clip
// misplaced would change thousands of pixels: the page with its pictures looked up one texel off
// must be told apart.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync } from 'node:fs';
import path from 'node:path';
import { buildDir, launchChromium, root, serveSite } from './harness.mjs';

const SCISSOR_TIE_SHARE = 0.0005;  // of the picture's pixels; a few hundred on the scrolled list today
const MOST_DRAWS = 2;              // one, and one more for the menu's backdrop (a texture of its own)
const MISPLACED_AT_LEAST = 1000;   // pixels that differ when the page looks its pictures up one texel off

const env = {};
before(async () => {
  // The benchmark's program (not part of the site) is built on demand.
  execFileSync('cmake', ['--build', buildDir, '--target', 'framebench'], {
    stdio: ['ignore', 'ignore', 'inherit'], env: { ...process.env, NODE_PATH: '/usr/share/nodejs' },
  });
  for (const f of ['framebench.html', 'plain.js']) copyFileSync(path.join(root, 'bench/web', f), path.join(buildDir, 'bench', f));
  env.server = await serveSite(buildDir);
  env.browser = await launchChromium();
});
after(async () => {
  await env.browser?.close();
  await env.server?.close();
});

test('every screen is drawn in one or two draws, with the pixels it had and the minimal page has', { timeout: 600_000 }, async () => {
  const page = await (await env.browser.newContext()).newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(env.server.url + 'bench/framebench.html');
  await page.waitForFunction(() => window.bench && window.bench.done, null, { timeout: 120_000 });
  const names = await page.evaluate(() => window.bench.ready && window.bench.names);
  assert.ok(names && names.length >= 7, `the engines opened and listed the screens: ${names}`);
  for (let i = 0; i < names.length; ++i) {
    const frame = await page.evaluate((index) => window.bench.stage(index), i);
    assert.ok(frame, `${names[i]}: the game reached the screen`);
    if (i === 0) {
      await page.evaluate((f) => window.plain.setup(f, '../assets/', 1), frame);
      const misplaced = await page.evaluate(() => window.drawers.compare(0, 2));
      assert.ok(misplaced.differing >= MISPLACED_AT_LEAST,
        `${frame.name}: only ${misplaced.differing} pixels differ from the page looking one texel off`);
    }
    await page.evaluate((f) => window.plain.setup(f, '../assets/'), frame);
    const [plain, before] = await page.evaluate(() => [window.drawers.compare(0, 2), window.drawers.compare(0, 1)]);
    const most = Math.round(SCISSOR_TIE_SHARE * plain.pixels);
    assert.ok(frame.drawCalls <= MOST_DRAWS, `${frame.name}: ${frame.drawCalls} draws, expected at most ${MOST_DRAWS}`);
    assert.ok(before.differing >= 0 && before.differing <= most,
      `${frame.name}: ${before.differing} pixels differ from the renderer without its atlas, expected at most ${most}`);
    assert.equal(plain.differing, 0, `${frame.name}: pixels differ from the minimal page`);
  }
  assert.deepEqual(errors, []);
});
