// What the page draws: nothing while the picture stands still (an idle menu or hub makes next to
// no draw calls, as the desktop window skips unchanged frames), and a phone held sideways at start
// gets the upright layout, which fills the screen once the phone is turned upright.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { GamePage, PHONE, canvasShot, shotsDir, siteAndBrowser } from './harness.mjs';
import { MENU_PLAY } from './layout.mjs';

const env = siteAndBrowser(before, after);

// Counts the page's WebGL draw calls in window.drawCalls.
function countDrawCalls() {
  window.drawCalls = 0;
  for (const proto of [WebGLRenderingContext.prototype]) {
    for (const name of ['drawArrays', 'drawElements']) {
      const original = proto[name];
      proto[name] = function (...args) { window.drawCalls += 1; return original.apply(this, args); };
    }
  }
}

async function drawCallsPerSecond(game, seconds) {
  const before = await game.page.evaluate(() => window.drawCalls);
  await game.pause(seconds * 1000);
  return ((await game.page.evaluate(() => window.drawCalls)) - before) / seconds;
}

test('the idle menu and hub make next to no draw calls, and a touch draws again', { timeout: 120_000 }, async () => {
  const context = await env.browser.newContext(PHONE);
  await context.addInitScript(countDrawCalls);
  const game = await GamePage.openOnSave(context, env.base, { trace: '' });
  try {
    await game.waitForScene('MainMenuScene');
    assert.ok(await game.page.evaluate(() => window.drawCalls) > 0, 'the first frame was drawn');
    await game.play(1500);  // settled
    const menu = await drawCallsPerSecond(game, 3);
    assert.ok(menu < 1, `the idle menu makes ${menu} draw calls a second`);

    const from = game.mark();
    const drawnBefore = await game.page.evaluate(() => window.drawCalls);
    await game.tap(...MENU_PLAY);
    await game.waitForScene('ShopScene', from);
    await game.play(2500);  // the fade and the counters' pulse
    assert.ok(await game.page.evaluate(() => window.drawCalls) > drawnBefore, 'the change of scene is drawn');
    const hub = await drawCallsPerSecond(game, 3);
    assert.ok(hub < 1, `the idle hub makes ${hub} draw calls a second`);
    assert.deepEqual(game.errors, []);
  } finally {
    await context.close();
  }
});

// The game's screen on the canvas, in the canvas's pixels: {screen: [w, h], canvas: [w, h], drawn: [x, y, w, h]}.
const layout = (game) => game.page.evaluate(() => window.Module.tarnwoldLayout);

// A screen fraction (from the bottom-left) of the drawn game in CSS pixels.
async function onDrawn(game, fx, fy) {
  const { drawn } = await layout(game);
  const ratio = await game.page.evaluate(() => window.devicePixelRatio);
  return [(drawn[0] + fx * drawn[2]) / ratio, (drawn[1] + (1 - fy) * drawn[3]) / ratio];
}

test('a phone opened sideways lays out upright and fills the screen once turned upright', { timeout: 120_000 }, async () => {
  mkdirSync(shotsDir, { recursive: true });
  const sideways = { ...PHONE, viewport: { width: PHONE.viewport.height, height: PHONE.viewport.width } };
  const context = await env.browser.newContext(sideways);
  const game = await GamePage.openOnSave(context, env.base, { trace: '' });
  try {
    await game.waitForScene('MainMenuScene');
    let now = await layout(game);
    assert.deepEqual(now.screen, [786, 1704], 'laid out for the phone held upright');
    assert.deepEqual(now.canvas, [1704, 786]);
    assert.equal(now.drawn[3], 786, 'sideways, the upright game is as tall as the screen');
    writeFileSync(path.join(shotsDir, 'menu-sideways.png'), await canvasShot(game.page));

    // Still usable sideways: "Play" answers.
    let from = game.mark();
    const [x, y] = await onDrawn(game, ...MENU_PLAY);
    await game.page.touchscreen.tap(x, y);
    await game.waitForScene('ShopScene', from);

    await game.page.setViewportSize(PHONE.viewport);
    for (let waited = 0; waited < 10_000 && (await layout(game)).canvas[0] !== 786; waited += 100) await game.pause(100);
    now = await layout(game);
    assert.deepEqual(now.canvas, [786, 1704]);
    assert.deepEqual(now.drawn, [0, 0, 786, 1704], 'turned upright, the game fills the screen');
    await game.pause(1500);
    writeFileSync(path.join(shotsDir, 'hub-turned-upright.png'), await canvasShot(game.page));

    // And back sideways and upright again: still whole.
    await game.page.setViewportSize(sideways.viewport);
    await game.pause(500);
    await game.page.setViewportSize(PHONE.viewport);
    for (let waited = 0; waited < 10_000 && (await layout(game)).canvas[0] !== 786; waited += 100) await game.pause(100);
    assert.deepEqual((await layout(game)).drawn, [0, 0, 786, 1704]);
    from = game.mark();
    await game.tap(0.5, 0.15);  // "Crawl", on the full screen
    await game.waitForScene('GameScene', from);
    assert.deepEqual(game.errors, []);
  } finally {
    await context.close();
  }
});
