// Screenshots of every screen in the phone context, for a person to look at, written to
// build/web-shots/: the menu, the about panel, the hub, the shop with each of its tabs, hero
// selection, curses and gifts, achievements, a fight, the pause panel and the game-over panel. Each tab must be on the screen: a tap on it changes what the panel shows.
// The menu, hub and shop are taken on a 9:20 phone (360x800) too, as "-360x800" pictures.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { GamePage, LOAD_TIMEOUT, PHONE, siteAndBrowser, canvasShot, shotsDir } from './harness.mjs';
import { MENU_PLAY, HUB, runPoint, shopTabs } from './layout.mjs';

const env = siteAndBrowser(before, after);
const screen = PHONE.viewport;

async function shoot(game, name) {
  const png = await canvasShot(game.page);
  writeFileSync(path.join(shotsDir, `${name}.png`), png);
  return png;
}

async function openPhone(extra = {}, phone = PHONE) {
  mkdirSync(shotsDir, { recursive: true });
  const context = await env.browser.newContext(phone);
  const game = await GamePage.openOnSave(context, env.base, { trace: '', seed: 11, time: '2026-12-23T10:00:00', ...extra });
  await game.waitForScene('MainMenuScene');
  return { context, game };
}

const PHONES = [
  { phone: PHONE, suffix: '' },
  { phone: { ...PHONE, viewport: { width: 360, height: 800 } }, suffix: '-360x800' },
];

for (const { phone, suffix } of PHONES) {
  const size = `${phone.viewport.width}x${phone.viewport.height}`;
  test(`phone screenshots of the menu, the hub and every shop tab, each tab on the screen (${size})`, { timeout: 600_000 }, async () => {
    const { context, game } = await openPhone({}, phone);
    await game.play(800);
    await shoot(game, `menu${suffix}`);

    let from = game.mark();
    await game.tap(...MENU_PLAY);
    await game.waitForScene('ShopScene', from);
    await game.play(1200);
    await shoot(game, `hub${suffix}`);

    await game.tap(...HUB.shop);
    await game.play(1200);  // the panel slides up
    let previous = await shoot(game, `shop-tab-1${suffix}`);
    const tabs = shopTabs(phone.viewport);
    // From the last tab back to the first: each tap must change the panel's contents.
    for (let i = tabs.length - 1; i >= 0; --i) {
      await game.tap(...tabs[i]);
      await game.play(500);
      const shot = await shoot(game, `shop-tab-${i + 1}${suffix}`);
      assert.notDeepEqual(shot, previous, `tab ${i + 1} is on the screen and answers a tap`);
      previous = shot;
    }
    assert.deepEqual(game.errors, []);
    await context.close();
  });
}

test('phone screenshots of the about panel and of the hub\'s other panels, each answering its tap', { timeout: 900_000 }, async () => {
  const { context, game } = await openPhone();
  await game.play(800);
  const menu = await shoot(game, 'menu');
  await game.tap(0.04, 0.825);  // the info button on the left edge
  await game.play(1200);  // the panel slides up
  assert.notDeepEqual(await shoot(game, 'about'), menu, 'the info button opens the about panel');
  await game.page.keyboard.press('Escape');
  await game.play(1000);

  const from = game.mark();
  await game.tap(...MENU_PLAY);
  await game.waitForScene('ShopScene', from);
  await game.play(1200);
  const hub = await shoot(game, 'hub');
  for (const [tile, name] of [['heroes', 'heroes'], ['curse', 'curses'], ['achievements', 'achievements']]) {
    await game.tap(...HUB[tile]);
    await game.play(1200);
    assert.notDeepEqual(await shoot(game, name), hub, `the ${tile} tile opens its panel`);
    await game.page.keyboard.press('Escape');
    await game.play(1000);
  }
  assert.deepEqual(game.errors, []);
  await context.close();
});

test('phone screenshots of a run, a fight, the pause panel and game over', { timeout: 900_000 }, async () => {
  const { context, game } = await openPhone({ speed: 3 });  // the run's end comes three times as soon
  let from = game.mark();
  await game.tap(...MENU_PLAY);
  await game.waitForScene('ShopScene', from);
  await game.play(1200);
  from = game.mark();
  await game.tap(...HUB.crawl);
  await game.waitForScene('GameScene', from);
  await game.play(1500);
  await shoot(game, 'run');

  // The step clock walks the hero on until a monster stands in the way.
  from = game.mark();
  await game.waitForLine('trace: sound Attack.wav', { from, timeout: 300_000 });
  await game.play(100);
  await shoot(game, 'fight');

  from = game.mark();
  await game.tap(...runPoint.pause(screen));
  await game.waitForLine('trace: sound Click.wav', { from, timeout: LOAD_TIMEOUT });
  await game.play(800);
  await shoot(game, 'pause');
  await game.page.keyboard.press('Escape');  // resume
  await game.play(500);

  await game.waitForLine('trace: sound GameOver.wav', { from, timeout: 480_000 });
  await game.play(1800);
  await shoot(game, 'game-over');
  assert.deepEqual(game.errors, []);
  await context.close();
});
