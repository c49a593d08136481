// Local storage that is blocked or full: one console line, and a game that plays on from memory.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { GamePage, PHONE, siteAndBrowser } from './harness.mjs';
import { MENU_PLAY, HUB } from './layout.mjs';

const env = siteAndBrowser(before, after);

const CASES = [
  {
    name: 'blocked (reading localStorage throws, as with site data turned off)',
    init: () => {
      Object.defineProperty(window, 'localStorage', {
        configurable: true,
        get() { throw new DOMException('Access is denied for this document.', 'SecurityError'); },
      });
    },
  },
  {
    name: 'full (every write throws)',
    init: () => {
      Storage.prototype.setItem = function () {
        throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
      };
    },
  },
];

for (const c of CASES) {
  test(`storage ${c.name}: a console line and a playable game`, { timeout: 300_000 }, async () => {
    const context = await env.browser.newContext(PHONE);
    await context.addInitScript(c.init);
    const game = await GamePage.open(context, env.base, { trace: '' });
    let from = game.mark();
    await game.waitForScene('MainMenuScene');
    await game.tap(...MENU_PLAY);
    await game.waitForScene('ShopScene', from);
    await game.play(1000);
    from = game.mark();
    await game.tap(...HUB.crawl);
    await game.waitForScene('GameScene', from);
    const saveLines = game.lines.filter((l) => l.startsWith('tarnwold: the save'));
    assert.equal(saveLines.length, 1, `one line about the save, not one per flush:\n${saveLines.join('\n')}`);
    assert.deepEqual(game.errors, []);
    await context.close();
  });
}
