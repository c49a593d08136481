// The web renderer draws from shared atlas pages, cuts shapes to their clips itself and clears for
// a colour over the whole screen. Every screen's busiest frame at a phone's canvas must come out as
// it did with every picture in a texture of its own and scissored clips, and as the minimal page
// (bench/web/plain.js) draws it from the scene's description with its own text rasters, up to
// texel ties (a scaled sprite's pixel centre exactly between two texels may take either); and it
// must take at most two draw calls. A picture placed off by a pixel, a neighbour bleeding in, a
// text or a clip misplaced would change thousands of pixels.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync } from 'node:fs';
import path from 'node:path';
import { buildDir, launchChromium, root, serveSite } from './harness.mjs';

const TIE_SHARE = 0.003;  // of the picture's pixels; a few hundred to two thousand differ today
const MOST_DRAWS = 2;     // one, and one more for the menu's backdrop (a texture of its own)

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
    await page.evaluate((f) => window.plain.setup(f, '../assets/'), frame);
    const [plain, before] = await page.evaluate(() => [window.drawers.compare(0, 2), window.drawers.compare(0, 1)]);
    const most = Math.round(TIE_SHARE * plain.pixels);
    assert.ok(frame.drawCalls <= MOST_DRAWS, `${frame.name}: ${frame.drawCalls} draws, expected at most ${MOST_DRAWS}`);
    assert.ok(before.differing >= 0 && before.differing <= most,
      `${frame.name}: ${before.differing} pixels differ from the renderer without its atlas, expected at most ${most}`);
    assert.ok(plain.differing >= 0 && plain.differing <= most,
      `${frame.name}: ${plain.differing} pixels differ from the minimal page, expected at most ${most}`);
  }
  assert.deepEqual(errors, []);
});
