// A phone plays with real taps from the menu through the hub into a run, dies, and after a reload
// the hub shows the coins and the best level that run earned.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { GamePage, LOAD_TIMEOUT, PHONE, siteAndBrowser, canvasShot } from './harness.mjs';
import { MENU_PLAY, HUB, runPoint, gameOverButton } from './layout.mjs';

const env = siteAndBrowser(before, after);
const RUN_TIMEOUT = 480_000;

// The hub's top strip: the coin counter, the gem counter and "Best: N".
const COUNTERS = { x: 0, y: 0, width: PHONE.viewport.width, height: Math.round(0.2 * PHONE.viewport.height) };

async function toHub(game) {
  await game.waitForScene('MainMenuScene');
  const from = game.mark();
  await game.tap(...MENU_PLAY);
  await game.waitForScene('ShopScene', from);
  await game.play(1200);  // the fade in, and the counters' pulse
}

test('a phone plays from the menu into a run, dies, and the reloaded hub shows what it earned', { timeout: 900_000 }, async () => {
  const context = await env.browser.newContext(PHONE);
  const game = await GamePage.openOnSave(context, env.base, { trace: '', seed: 7, time: '2026-12-23T10:00:00', speed: 4 });
  const screen = PHONE.viewport;

  await toHub(game);
  const freshCounters = await canvasShot(game.page, COUNTERS);
  assert.equal(await game.value('Money'), 0, 'a first visit starts with no coins');

  let from = game.mark();
  await game.tap(...HUB.crawl);
  await game.waitForScene('GameScene', from);
  await game.play(1500);
  // A few hops by hand, then the step clock carries the hero on until he falls.
  for (const where of ['forward', 'left', 'forward']) {
    from = game.mark();
    await game.tap(...runPoint[where](screen));
    await game.waitForLine('trace: sound BridegeSoundEffect.wav', { from, timeout: LOAD_TIMEOUT });
    await game.play(1000);
  }
  await game.waitForLine('trace: sound GameOver.wav', { timeout: RUN_TIMEOUT });
  await game.play(1500);  // the game-over panel rises

  const earned = await game.save();
  const money = earned['com.Ostrevik.Tarnwold.Money'];
  const best = earned['com.Ostrevik.Tarnwold.Highscore'];
  assert.ok(money > 0, `the run paid coins into the save (Money=${money})`);
  assert.ok(best >= 3, `the hops by hand count toward the best level (Highscore=${best})`);

  from = game.mark();
  await game.tap(...gameOverButton(screen, 'shop'));
  await game.waitForScene('ShopScene', from);
  await game.play(1200);
  const earnedCounters = await canvasShot(game.page, COUNTERS);
  assert.notDeepEqual(earnedCounters, freshCounters, 'the hub shows new counters after the run');

  await game.reload();
  assert.deepEqual(await game.save(), earned, 'the save survives the reload as it was');
  await toHub(game);
  assert.deepEqual(await canvasShot(game.page, COUNTERS), earnedCounters,
    'after the reload the hub shows the same coins, gems and best level');
  assert.deepEqual(game.errors, []);
  await context.close();
});
