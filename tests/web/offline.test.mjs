// The second visit plays with the network off: the service worker serves every file of the build,
// and a new build's worker replaces the old build's cache.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { appendFileSync, cpSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { GamePage, PHONE, buildDir, root, serveSite, siteAndBrowser, siteDir } from './harness.mjs';
import { MENU_PLAY } from './layout.mjs';

const env = siteAndBrowser(before, after);

test('a second visit starts and plays with the network off', { timeout: 400_000 }, async () => {
  const context = await env.browser.newContext(PHONE);
  const game = await GamePage.openOnSave(context, env.base, { trace: '' });
  // The worker is active once its install has stored every file.
  const cached = await game.page.evaluate(async () => {
    const registration = await navigator.serviceWorker.ready;
    const keys = await caches.keys();
    const cache = await caches.open(keys.find((k) => k.startsWith('tarnwold-')));
    return { active: !!registration.active, files: (await cache.keys()).map((r) => new URL(r.url).pathname) };
  });
  assert.ok(cached.active);
  for (const file of ['/', '/index.html', '/loader.js', '/tarnwold.js', '/tarnwold.wasm', '/tarnwold-data.js', '/tarnwold.data',
    '/audio.js', '/audio.data']) {
    assert.ok(cached.files.includes(file), `${file} is in the offline cache (${cached.files.join(' ')})`);
  }

  await env.server.close();
  await context.setOffline(true);
  const servedBefore = env.server.served.length;
  await game.reload();
  const from = game.mark();
  await game.tap(...MENU_PLAY);
  await game.waitForScene('ShopScene', from);
  assert.equal(env.server.served.length, servedBefore, 'nothing reached the server');
  assert.deepEqual(game.errors, []);
  await context.close();
});

test('a new build replaces the offline cache of the old one', { timeout: 400_000 }, async () => {
  // A copy of the site, packaged again from a page that changed: a new build as a visitor meets it.
  const dir = mkdtempSync(path.join(tmpdir(), 'tarnwold-site-'));
  const web = mkdtempSync(path.join(tmpdir(), 'tarnwold-web-'));
  cpSync(siteDir, dir, { recursive: true });
  cpSync(path.join(root, 'web'), web, { recursive: true });
  const server = await serveSite(dir);
  const context = await env.browser.newContext(PHONE);
  try {
    const cacheNames = (game) => game.page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      return (await caches.keys()).filter((k) => k.startsWith('tarnwold-'));
    });
    const game = await GamePage.open(context, server.url);
    const [oldCache] = await cacheNames(game);

    appendFileSync(path.join(web, 'style.css'), '\n/* the next build */\n');
    execFileSync('/usr/bin/python3', [path.join(web, 'package.py'), '--build', buildDir, '--web', web, '--site', dir]);
    await game.reload();  // the browser finds the new worker; it takes over and clears the old cache
    let names = [oldCache];
    for (let waited = 0; waited < 30_000 && (names.length !== 1 || names[0] === oldCache); waited += 250) {
      await game.pause(250);
      names = await cacheNames(game);
    }
    assert.equal(names.length, 1, `one cache left: ${names}`);
    assert.notEqual(names[0], oldCache, 'the new build has a cache of its own');
    const style = await game.page.evaluate(async () => (await (await caches.match('style.css', { ignoreSearch: true })).text()));
    assert.match(style, /the next build/, 'the new cache holds the new files');
  } finally {
    await context.close();
    await server.close();
    rmSync(dir, { recursive: true, force: true });
    rmSync(web, { recursive: true, force: true });
  }
});
