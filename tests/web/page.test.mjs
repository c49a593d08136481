// The page around the game: its message where WebGL is missing, the loading bar giving way to the
// game, and a manifest that makes it installable with icons of the sizes it names.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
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
    const data = readFileSync(path.join(siteDir, icon.src));
    assert.equal(`${data.readUInt32BE(16)}x${data.readUInt32BE(20)}`, icon.sizes, icon.src);
  }
});

test('the site folder holds only what is served', () => {
  const files = [];
  const walk = (dir) => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const full = path.join(dir, entry.name);
      if (entry.isDirectory()) walk(full);
      else files.push(path.relative(siteDir, full));
    }
  };
  walk(siteDir);
  const served = /^(index\.html|style\.css|loader\.js|tarnwold\.(js|wasm|data)|tarnwold-data\.js|audio\.(js|data)|manifest\.webmanifest|sw\.js)(\.br|\.gz)?$|^icons\/[\w-]+\.png$/;
  assert.deepEqual(files.filter((f) => !served.test(f)), [], 'nothing of the build tree');
  // The worker's list is the site, compressed copies aside.
  const worker = readFileSync(path.join(siteDir, 'sw.js'), 'utf8');
  const listed = JSON.parse(/const FILES = (\[.*\]);/.exec(worker)[1]);
  assert.deepEqual(listed.filter((f) => f !== './').sort(),
    files.filter((f) => !/\.(br|gz)$/.test(f) && f !== 'sw.js').sort());
  assert.ok(files.length < 60, `${files.length} files`);
});

test('the server sends precompressed files with their encoding, and "not modified" for an unchanged one', async () => {
  for (const [file, type] of [['tarnwold.wasm', 'application/wasm'], ['tarnwold.js', 'text/javascript'], ['tarnwold.data', 'application/octet-stream']]) {
    const plain = readFileSync(path.join(siteDir, file));
    for (const [accept, encoding] of [['gzip, deflate, br', 'br'], ['gzip', 'gzip'], ['identity', null]]) {
      const answer = await fetch(env.base + file, { headers: { 'Accept-Encoding': accept } });
      assert.equal(answer.status, 200);
      assert.equal(answer.headers.get('content-encoding'), encoding, `${file} for "${accept}"`);
      assert.match(answer.headers.get('content-type'), new RegExp('^' + type));
      assert.equal(answer.headers.get('cache-control'), 'no-cache');
      assert.match(answer.headers.get('vary') || '', /Accept-Encoding/);
      assert.ok(Buffer.from(await answer.arrayBuffer()).equals(plain), `${file} arrives whole for "${accept}"`);
      const again = await fetch(env.base + file, { headers: { 'Accept-Encoding': accept, 'If-None-Match': answer.headers.get('etag') } });
      assert.equal(again.status, 304);
    }
  }
  for (const outside of ['../CMakeCache.txt', '%2e%2e/CMakeCache.txt', 'nothing.txt']) {
    assert.equal((await fetch(env.base + outside)).status, 404, outside);
  }
});
