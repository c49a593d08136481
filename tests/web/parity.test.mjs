// The same game in both builds: an input script of the native end-to-end tests, replayed with a
// fixed seed and time by the native headless app and by the page (from its address, on a throwaway
// save), reaches the same save.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync, existsSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { GamePage, DESKTOP, root, parseSave, siteAndBrowser } from './harness.mjs';
import { gameOverButton } from './layout.mjs';

const env = siteAndBrowser(before, after);
const SEED = 7;
const TIME = '2026-12-23T10:00:00';
const SIZE = '540x960';

// From tests/app/WholeRunEndToEndTest.cpp: a run played by keys, the same run by taps on the
// buttons and islands the keys stand for, and a whole run with a skill, a pause, "2x coins" (the
// ad stand-in) asked for twice and "Restart".
const doubleCoins = () => {
  const [x, y] = gameOverButton({ width: 540, height: 960 }, 'doubleCoins');
  return `tap ${Number(x.toPrecision(6))} ${Number(y.toPrecision(6))}\n`;
};
const SCRIPTS = {
  taps: 'tap 0.5 0.15\nwait 1.2\ntap 0.5 0.15\nwait 1.5\ntap 0.5 0.604\nwait 1.2\n' +
        'tap 0.2 0.458\nwait 1.2\ntap 0.8 0.458\nwait 1.2\nwait 900\nquit\n',
  keys: 'key Return\nwait 1.2\nkey Return\nwait 1.5\nkey Up\nwait 1.2\nkey Left\nwait 1.2\n' +
        'key Right\nwait 1.2\nwait 900\nquit\n',
  wholeRun: () => 'key Return\nwait 1.2\nkey Return\nwait 1.5\nkey Up\nwait 1.2\nkey Left\nwait 1.2\n' +
        'key 1\nwait 0.5\nkey P\nwait 1.2\nkey P\nwait 1.2\nwait 900\n' +
        doubleCoins() + 'wait 0.2\n' + doubleCoins() + 'wait 0.2\nkey Return\nwait 1.5\nquit\n',
};

// Keys allowed to differ between the builds, each with the reason. None so far.
const EXPLAINED = {};

function nativeApp() {
  const candidates = [process.env.TARNWOLD_APP, path.join(root, 'build/test/tarnwold'), path.join(root, 'build/release/tarnwold')];
  const found = candidates.find((c) => c && existsSync(c));
  if (!found) throw new Error('no native tarnwold to compare with: build it with ./play or ./test first');
  return found;
}

function playNative(script) {
  const dir = mkdtempSync(path.join(tmpdir(), 'tarnwold-parity-'));
  try {
    writeFileSync(path.join(dir, 'script.txt'), script);
    execFileSync(nativeApp(), ['--headless', '--size', SIZE, '--seed', String(SEED), '--time', TIME,
      '--data-dir', path.join(dir, 'data'), '--script', path.join(dir, 'script.txt')],
    { stdio: ['ignore', 'ignore', 'pipe'], timeout: 600_000, env: { ...process.env, SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy' } });
    return parseSave(readFileSync(path.join(dir, 'data/progress'), 'utf8'));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

for (const [name, made] of Object.entries(SCRIPTS)) {
  test(`the script "${name}" reaches the same save in the browser as in the native app`, { timeout: 400_000 }, async () => {
    const script = typeof made === 'function' ? made() : made;
    const native = playNative(script);
    assert.ok(native['com.Ostrevik.Tarnwold.Highscore'] > 3, 'the native run got somewhere');

    const context = await env.browser.newContext(DESKTOP);
    const game = await GamePage.open(context, env.base, { seed: SEED, time: TIME, size: SIZE, script });
    await game.waitForLine('tarnwold: script finished', { timeout: 360_000 });
    // Automation in an address plays on a throwaway save: the browser's own save stays empty.
    const web = await game.throwawaySave();
    assert.deepEqual(await game.save(), {}, 'the stored save was not touched');
    await context.close();

    const keys = [...new Set([...Object.keys(native), ...Object.keys(web)])].sort();
    const differing = keys.filter((k) => native[k] !== web[k] && !(k in EXPLAINED))
      .map((k) => `${k}: native ${native[k]}, browser ${web[k]}`);
    assert.deepEqual(differing, [], 'every key of the save is the same in both builds');
  });
}
