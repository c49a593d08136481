// One save across the tabs of a browser: a second tab says the game is open elsewhere and offers
// to play here; taking over stops the first tab, which saves nothing more; two tabs playing in turn
// lose nothing either earned.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { GamePage, PHONE, LOAD_TIMEOUT, siteAndBrowser } from './harness.mjs';
import { MENU_PLAY, HUB } from './layout.mjs';

const env = siteAndBrowser(before, after);
const RUN_TIMEOUT = 180_000;

// From the menu into a run that the step clock carries on until the hero falls.
async function playARun(game) {
  await game.page.bringToFront();  // the tab in front is the one whose frames run
  let from = game.mark();
  await game.waitForScene('MainMenuScene', 0);
  await game.tap(...MENU_PLAY);
  await game.waitForScene('ShopScene', from);
  await game.play(1200);  // the fade in, after which the hub takes touches
  from = game.mark();
  await game.tap(...HUB.crawl);
  await game.waitForScene('GameScene', from);
  await game.waitForLine('trace: sound GameOver.wav', { from, timeout: RUN_TIMEOUT });
  await game.play(1000);  // the end of the run is saved
}

// A second tab of the same context, up to the point where it is told the game is open elsewhere.
async function openSecondTab(context) {
  const game = new GamePage(await context.newPage());
  await game.page.goto(env.base, { waitUntil: 'load', timeout: LOAD_TIMEOUT });
  await game.waitForLine('tarnwold: the game is open in another tab');
  return game;
}

async function playHere(game, overlay) {
  const from = game.mark();
  await game.page.click(`#${overlay} .play-here`);
  await game.waitForLine('tarnwold: first frame', { from });
}

test('two tabs playing in turn lose nothing', { timeout: 400_000 }, async () => {
  const context = await env.browser.newContext(PHONE);
  await context.addInitScript(() => { window.tarnwoldTestOptions = { trace: '', speed: 4, time: '2026-12-23T10:00:00' }; });
  try {
    const first = await GamePage.open(context, env.base);
    await playARun(first);
    const afterFirst = await first.save();
    assert.equal(afterFirst['com.Ostrevik.Tarnwold.PlayedWithKnight'], 1);

    const second = await openSecondTab(context);
    assert.ok(await second.page.isVisible('#elsewhere'), 'the second tab says the game is open elsewhere');
    assert.equal(await second.page.evaluate(() => typeof window.Module.callMain), 'undefined', 'and starts nothing yet');
    await playHere(second, 'elsewhere');
    await first.waitForLine('tarnwold: the game moved to another tab');
    assert.ok(await first.page.isVisible('#moved'), 'the first tab says where the game went');

    await playARun(second);
    const afterSecond = await second.save();
    // The first tab, stopped with its run's game-over panel up, writes nothing over it.
    await first.pause(1500);
    assert.deepEqual(await first.save(), afterSecond);

    // Back to the first tab: it reads the save anew.
    await playHere(first, 'moved');
    await second.waitForLine('tarnwold: the game moved to another tab');
    await playARun(first);
    const last = await first.save();
    const key = (name) => last['com.Ostrevik.Tarnwold.' + name] ?? 0;
    assert.equal(key('PlayedWithKnight'), 3, 'all three runs are counted');
    assert.ok(key('MoneysCollected') > afterSecond['com.Ostrevik.Tarnwold.MoneysCollected'] &&
      afterSecond['com.Ostrevik.Tarnwold.MoneysCollected'] > afterFirst['com.Ostrevik.Tarnwold.MoneysCollected'],
    'each run added its coins to the ones before');
    assert.equal(key('Money'), key('MoneysCollected'), 'no coin earned in either tab was lost');
    assert.deepEqual([...first.errors, ...second.errors], []);
  } finally {
    await context.close();
  }
});

test('a tab told the game is open elsewhere starts by itself once the other tab is closed', { timeout: 120_000 }, async () => {
  const context = await env.browser.newContext(PHONE);
  try {
    const first = await GamePage.open(context, env.base);
    const second = await openSecondTab(context);
    const from = second.mark();
    await first.page.close();
    await second.waitForLine('tarnwold: first frame', { from });
    assert.ok(await second.page.isHidden('#elsewhere'));
    assert.deepEqual(second.errors, []);
  } finally {
    await context.close();
  }
});
