// The page around the game: its message where WebGL is missing, the loading bar giving way to the
// game, and a manifest that makes it installable with icons of the sizes it names.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { GamePage, LOAD_TIMEOUT, PHONE, launchChromium, pngSize, siteAndBrowser, siteDir } from './harness.mjs';

const env = siteAndBrowser(before, after);

test('without WebGL the page says so and starts nothing', { timeout: 180_000 }, async () => {
  const browser = await launchChromium(['--disable-webgl', '--disable-3d-apis']);
  try {
    const page = await browser.newPage();
    const lines = [];
    page.on('console', (m) => lines.push(m.text()));
    await page.goto(env.base, { waitUntil: 'load' });
    await page.waitForSelector('#no-webgl:not(.hidden)', { timeout: LOAD_TIMEOUT });
    assert.match(await page.textContent('#no-webgl'), /WebGL is missing/);
    assert.ok(await page.isHidden('#loading'));
    assert.ok(lines.includes('tarnwold: WebGL is not available'));
    assert.equal(await page.evaluate(() => typeof window.Module?.callMain), 'undefined', 'the program was not loaded');
  } finally {
    await browser.close();
  }
});

test('the loading bar gives way to the game at its first frame', { timeout: 180_000 }, async () => {
  const context = await env.browser.newContext(PHONE);
  const game = await GamePage.open(context, env.base);
  assert.ok(await game.page.isHidden('#loading'));
  assert.equal(await game.page.getAttribute('.bar', 'aria-valuenow'), '100');
  // The canvas fills the viewport at the device's pixel ratio.
  const size = await game.page.evaluate(() => {
    const c = document.getElementById('canvas');
    return [c.width, c.height, c.clientWidth, c.clientHeight];
  });
  assert.deepEqual(size, [786, 1704, 393, 852]);
  await context.close();
});

test('the manifest is installable: full screen, portrait, icons of the sizes it names', () => {
  const manifest = JSON.parse(readFileSync(path.join(siteDir, 'manifest.webmanifest'), 'utf8'));
  assert.equal(manifest.name, 'Tarnwold');
  assert.equal(manifest.display, 'fullscreen');
  assert.equal(manifest.orientation, 'portrait');
  for (const [sizes, purpose] of [['192x192', 'any'], ['512x512', 'any'], ['512x512', 'maskable']]) {
    assert.ok(manifest.icons.some((i) => i.sizes === sizes && i.purpose === purpose), `a ${purpose} icon of ${sizes}`);
  }
  for (const icon of manifest.icons) {
    const { width, height } = pngSize(path.join('..', icon.src));
    assert.equal(`${width}x${height}`, icon.sizes, icon.src);
  }
});
