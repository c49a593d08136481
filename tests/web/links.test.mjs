// What an address can do: a shared link with tracking parameters starts the game; automation in
// an address plays on a throwaway save and never touches the player's progress; a bad value ends
// on a readable message with a way to start normally; a replay link plays a recorded run to the
// same save as the native app's replay of it, leaving the viewer's own save as it was.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { GamePage, PHONE, DESKTOP, SAVE_KEY, LOAD_TIMEOUT, parseSave, query, root, siteAndBrowser } from './harness.mjs';

const env = siteAndBrowser(before, after);

// A player's save with something to lose.
const PLAYER_SAVE = 'com.Ostrevik.Tarnwold.Gem=40\ncom.Ostrevik.Tarnwold.Money=5000\ncom.Ostrevik.Tarnwold.SelectedHero=1\n';

async function contextWithSave(options = PHONE, text = PLAYER_SAVE) {
  const context = await env.browser.newContext(options);
  await context.addInitScript(([key, value]) => {
    if (window.localStorage.getItem(key) === null) window.localStorage.setItem(key, value);
  }, [SAVE_KEY, text]);
  return context;
}

const storedSave = (page) => page.evaluate((key) => window.localStorage.getItem(key), SAVE_KEY);

test('links with tracking and unknown parameters start the game on the player\'s save', { timeout: 120_000 }, async () => {
  const context = await contextWithSave();
  try {
    for (const params of [
      { fbclid: 'IwAR3xQ9-abc_DEF' },
      { utm_source: 'newsletter', utm_medium: 'email', utm_campaign: 'winter' },
      { foo: 'bar', '': 'x', help: '', simulate: '10', 'data-dir': '/tmp' },
    ]) {
      const game = await GamePage.open(context, env.base, params);
      assert.equal(await game.page.evaluate(() => window.Module.kind), 'player', query(params));
      assert.ok(await game.page.isHidden('#banner'), `no banner for ${query(params)}`);
      assert.deepEqual(game.errors, []);
      await game.page.close();
    }
  } finally {
    await context.close();
  }
});

// Taps at 540x960 into the upgrade shop: its first entry bought twice, the second once, a gem
// upgrade once (on the player's save they would spend 320 coins and 5 gems).
const PURCHASES = 'tap 0.5 0.15\nwait 1.5\ntap 0.5 0.65\nwait 1\ntap 0.348 0.352\nwait 0.2\ntap 0.348 0.352\nwait 0.2\n' +
  'tap 0.376 0.639\nwait 0.2\ntap 0.348 0.352\nwait 0.2\ntap 0.92 0.375\nwait 0.5\ntap 0.255 0.639\nwait 0.2\n' +
  'tap 0.348 0.352\nwait 0.2\nquit\n';

test('a purchase script in an address leaves the player\'s coins, gems and upgrades as they were', { timeout: 120_000 }, async () => {
  const context = await contextWithSave(DESKTOP);
  try {
    const game = await GamePage.open(context, env.base, { size: '540x960', time: '2026-12-23T10:00:00', script: PURCHASES });
    await game.waitForLine('tarnwold: script finished', { timeout: 90_000 });
    assert.equal(await storedSave(game.page), PLAYER_SAVE, 'the stored save is byte for byte what it was');
    // The script did run, on the throwaway save.
    const played = await game.throwawaySave();
    assert.equal(played['com.Ostrevik.Tarnwold.CurseDay'], 23, 'the hub was reached on the throwaway save');
    assert.match(await game.page.textContent('#banner'), /Test mode/);
    assert.ok(await game.page.isVisible('#banner'));
    // A reload runs it again, and again on a throwaway save.
    const from = game.mark();
    await game.reload();
    await game.waitForLine('tarnwold: script finished', { timeout: 90_000, from });
    assert.equal(await storedSave(game.page), PLAYER_SAVE);
  } finally {
    await context.close();
  }
});

const BAD = [
  { params: { seed: 'abc' }, says: /seed.*abc.*not a whole number/ },
  { params: { time: 'garbage' }, says: /time/ },
  { params: { size: '12' }, says: /size.*12/ },
  { params: { ads: 'maybe' }, says: /ads.*maybe/ },
  { params: { script: 'jump 3' }, says: /script/ },
  { params: { replay: 'nonsense' }, says: /replay link cannot be played/ },
  { params: { replay: '1.bm90IGRlZmxhdGVk' }, says: /replay link cannot be played: it is damaged/ },
  { params: { fbclid: 'x', seed: '7x' }, says: /seed.*7x/ },
];

test('a bad value ends on a readable message and a way to start the game normally', { timeout: 240_000 }, async () => {
  const context = await contextWithSave();
  try {
    for (const [i, { params, says }] of BAD.entries()) {
      const page = await context.newPage();
      await page.goto(env.base + query(params), { waitUntil: 'load', timeout: LOAD_TIMEOUT });
      await page.waitForSelector('#failed:not(.hidden)', { timeout: LOAD_TIMEOUT });
      const text = await page.textContent('#failed-text');
      assert.match(text, says, `${query(params)}: ${text}`);
      assert.ok(await page.isHidden('#loading'), `${query(params)}: not left on "Starting..."`);
      if (i === 0) {
        // The way out: the plain page, which starts the game on the player's save.
        const game = new GamePage(page);
        const from = game.mark();
        await page.click('#failed a');
        await game.waitForLine('tarnwold: first frame', { from });
        assert.equal(new URL(page.url()).search, '');
        assert.equal(await storedSave(page), PLAYER_SAVE);
      }
      await page.close();
    }
  } finally {
    await context.close();
  }
});

// --- replay links ---------------------------------------------------------------------------

function nativeApp() {
  const candidates = [process.env.TARNWOLD_APP, path.join(root, 'build/test/tarnwold'), path.join(root, 'build/release/tarnwold')];
  const found = candidates.find((c) => c && existsSync(c));
  if (!found) throw new Error('no native tarnwold: build it with ./play or ./test first');
  return found;
}

function native(args) {
  execFileSync(nativeApp(), ['--headless', ...args], {
    stdio: ['ignore', 'ignore', 'pipe'], timeout: 120_000,
    env: { ...process.env, SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy' },
  });
}

// The save the recorded player started from: some coins and an upgrade bought before.
const START_SAVE = 'SS01.png=2\ncom.Ostrevik.Tarnwold.Money=300\ncom.Ostrevik.Tarnwold.SelectedHero=2\n';
const SESSION = 'key Return\nwait 1.2\nkey Return\nwait 1.5\nkey Up\nwait 1.2\nkey Left\nwait 1.2\nkey 1\nwait 300\nquit\n';

test('a replay link plays a recorded run to the native replay\'s save, and the viewer\'s save is untouched', { timeout: 300_000 }, async () => {
  const dir = mkdtempSync(path.join(tmpdir(), 'tarnwold-replay-'));
  const context = await contextWithSave(DESKTOP);
  try {
    // A session played and recorded by the native app, then replayed by it from the same start.
    for (const d of ['played', 'replayed']) {
      mkdirSync(path.join(dir, d));
      writeFileSync(path.join(dir, d, 'progress'), START_SAVE);
    }
    writeFileSync(path.join(dir, 'session.txt'), SESSION);
    writeFileSync(path.join(dir, 'start'), START_SAVE);
    native(['--seed', '41', '--time', '2026-12-23T10:00:00', '--data-dir', path.join(dir, 'played'),
      '--script', path.join(dir, 'session.txt'), '--record', path.join(dir, 'recording.txt')]);
    const header = readFileSync(path.join(dir, 'recording.txt'), 'utf8').split('\n')[0];
    const options = /--script FILE (.*) and the same/.exec(header)[1].split(' ');
    native([...options, '--data-dir', path.join(dir, 'replayed'), '--script', path.join(dir, 'recording.txt')]);
    const expected = parseSave(readFileSync(path.join(dir, 'replayed/progress'), 'utf8'));
    assert.deepEqual(parseSave(readFileSync(path.join(dir, 'played/progress'), 'utf8')), expected, 'the native replay is exact');
    assert.ok(expected['com.Ostrevik.Tarnwold.PlayedWithMage'] >= 1, 'the run was played with the save\'s hero');

    const link = execFileSync('/usr/bin/python3', [path.join(root, 'scripts/replay-link.py'), path.join(dir, 'recording.txt'),
      '--save', path.join(dir, 'start'), '--base', env.base], { encoding: 'utf8' }).trim();
    assert.ok(link.startsWith(env.base + '?replay=1.'), link);
    const game = new GamePage(await context.newPage());
    // Watched at forty game frames a drawn frame, so the test does not wait the run's real length.
    await game.page.goto(link + '&speed=40', { waitUntil: 'load', timeout: LOAD_TIMEOUT });
    await game.waitForLine('tarnwold: first frame');
    assert.match(await game.page.textContent('#banner'), /Replay/);
    await game.waitForLine('tarnwold: script finished', { timeout: 240_000 });
    assert.match(await game.page.textContent('#banner'), /The replay is over/);
    const web = await game.throwawaySave();
    const keys = [...new Set([...Object.keys(expected), ...Object.keys(web)])].sort();
    const differing = keys.filter((k) => expected[k] !== web[k]).map((k) => `${k}: native ${expected[k]}, replay link ${web[k]}`);
    assert.deepEqual(differing, [], 'the replay reaches the native replay\'s save');
    assert.equal(await storedSave(game.page), PLAYER_SAVE, 'the viewer\'s own save is untouched');
    assert.deepEqual(game.errors, []);
  } finally {
    await context.close();
    rmSync(dir, { recursive: true, force: true });
  }
});
