// The second visit plays with the network off: the service worker serves every file of the build.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { GamePage, PHONE, siteAndBrowser } from './harness.mjs';
import { MENU_PLAY } from './layout.mjs';

const env = siteAndBrowser(before, after);

test('a second visit starts and plays with the network off', { timeout: 180_000 }, async () => {
  const context = await env.browser.newContext(PHONE);
  const game = await GamePage.open(context, env.base, { trace: '' });
  // The worker is active once its install has stored every file.
  const cached = await game.page.evaluate(async () => {
    const registration = await navigator.serviceWorker.ready;
    const keys = await caches.keys();
    const cache = await caches.open(keys.find((k) => k.startsWith('tarnwold-')));
    return { active: !!registration.active, files: (await cache.keys()).map((r) => new URL(r.url).pathname) };
  });
  assert.ok(cached.active);
  for (const file of ['/', '/index.html', '/loader.js', '/tarnwold.js', '/tarnwold.wasm', '/tarnwold.data']) {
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
