// A desktop browser plays with the mouse and the keys, as the desktop window does.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { GamePage, DESKTOP, LOAD_TIMEOUT, siteAndBrowser } from './harness.mjs';
import { MENU_PLAY, gameOverButton } from './layout.mjs';

const env = siteAndBrowser(before, after);
const HOP = 'trace: sound BridegeSoundEffect.wav';

test('a desktop plays with the mouse and the keys', { timeout: 900_000 }, async () => {
  const context = await env.browser.newContext(DESKTOP);
  const game = await GamePage.openOnSave(context, env.base, { trace: '', seed: 3, time: '2026-12-23T10:00:00', speed: 4 });
  const keys = game.page.keyboard;
  await game.waitForScene('MainMenuScene');

  let from = game.mark();
  await game.click(...MENU_PLAY);  // the mouse is a finger
  await game.waitForScene('ShopScene', from);
  await game.play(1200);

  from = game.mark();
  await keys.press('Enter');  // "Crawl"
  await game.waitForScene('GameScene', from);
  await game.play(1500);
  for (const key of ['ArrowUp', 'ArrowLeft', 'ArrowRight']) {
    from = game.mark();
    await keys.press(key);
    await game.waitForLine(HOP, { from, timeout: LOAD_TIMEOUT });
    await game.play(800);
  }

  // Paused, the step clock does not hop the hero on; resumed, it does again.
  from = game.mark();
  await keys.press('p');
  await game.waitForLine('trace: sound Click.wav', { from, timeout: LOAD_TIMEOUT });
  // The bridges' sound comes 0.5 s after a row is built, and a hop just before the key may still
  // land: the watch starts once those have had their time.
  await game.play(400);  // with speed 4, 1.6 s of the game's time
  const paused = game.mark();
  await game.play(2000);  // the step clock's idle time four times over
  assert.ok(!game.lines.slice(paused).includes(HOP), 'no hop while paused');
  from = game.mark();
  await keys.press('Escape');
  await game.waitForLine(HOP, { from, timeout: LOAD_TIMEOUT });

  await game.waitForLine('trace: sound GameOver.wav', { timeout: 480_000 });
  await game.play(1500);
  assert.ok(await game.value('Highscore') >= 3, 'the hops by key count toward the best level');
  from = game.mark();
  const box = await game.page.locator('#canvas').boundingBox();
  await game.click(...gameOverButton(box, 'restart'));
  await game.waitForScene('GameScene', from);
  assert.deepEqual(game.errors, []);
  await context.close();
});
