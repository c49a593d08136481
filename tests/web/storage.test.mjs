// Local storage that is blocked or full: one console line, one message on the page in a player's
// words, and a game that plays on from memory. A stored save that cannot be read is never written
// over by the session's values.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { GamePage, PHONE, SAVE_KEY, siteAndBrowser } from './harness.mjs';
import { MENU_PLAY, HUB } from './layout.mjs';

const env = siteAndBrowser(before, after);
const STORED = 'com.Ostrevik.Tarnwold.Money=777\ncom.Ostrevik.Tarnwold.SelectedHero=1\n';

const CASES = [
  {
    name: 'blocked (reading localStorage throws, as with site data turned off)',
    init: () => {
      Object.defineProperty(window, 'localStorage', {
        configurable: true,
        get() { throw new DOMException('Access is denied for this document.', 'SecurityError'); },
      });
    },
    says: /does not let the game save/,
  },
  {
    name: 'full (every write throws)',
    init: () => {
      Storage.prototype.setItem = function () {
        throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
      };
    },
    says: /does not let the game save/,
  },
  {
    // The save is there, but reading it fails (writes would work): nothing may replace it.
    name: 'unreadable (reading the save throws, writing works)',
    init: ([key, text]) => {
      const getItem = Storage.prototype.getItem;
      if (getItem.call(window.localStorage, key) === null) window.localStorage.setItem(key, text);
      window.storedSave = () => getItem.call(window.localStorage, key);
      Storage.prototype.getItem = function (k) {
        if (k === key) throw new DOMException('The operation failed for reasons unrelated to the database.', 'UnknownError');
        return getItem.call(this, k);
      };
    },
    says: /does not let the game save/,
    after: async (game) => assert.equal(await game.page.evaluate(() => window.storedSave()), STORED, 'the stored save is as it was'),
  },
];

for (const c of CASES) {
  test(`storage ${c.name}: a console line, a message on the page and a playable game`, { timeout: 300_000 }, async () => {
    const context = await env.browser.newContext(PHONE);
    await context.addInitScript(c.init, [SAVE_KEY, STORED]);
    const game = await GamePage.openOnSave(context, env.base, { trace: '' });
    let from = game.mark();
    await game.waitForScene('MainMenuScene');
    await game.tap(...MENU_PLAY);
    await game.waitForScene('ShopScene', from);
    await game.play(1500);  // the fade in, after which the hub takes touches
    from = game.mark();
    await game.tap(...HUB.crawl);
    await game.waitForScene('GameScene', from);
    const saveLines = game.lines.filter((l) => l.startsWith('tarnwold: the save'));
    assert.equal(saveLines.length, 1, `one line about the save, not one per flush:\n${saveLines.join('\n')}`);
    assert.ok(await game.page.isVisible('#notice'), 'the player is told on the page');
    assert.match(await game.page.textContent('#notice'), c.says);
    await game.page.click('#notice-close');
    assert.ok(await game.page.isHidden('#notice'), 'and can put the message away');
    if (c.after) await c.after(game);
    assert.deepEqual(game.errors, []);
    await context.close();
  });
}
