// The settings in the browser: they take effect at once and survive a reload; a backup is the
// save's text as a download, and uploading it back gives the same save byte for byte, the one it
// replaced kept aside; a damaged upload changes nothing; vibration reaches navigator.vibrate; and
// the menu music decodes to whole bars, so its loop has no gap at the wrap.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { GamePage, PHONE, SAVE_KEY, buildDir, canvasShot, pngSize, root, shotsDir, siteAndBrowser } from './harness.mjs';

const env = siteAndBrowser(before, after);
const SETTINGS_BUTTON = [0.03, 0.425];

// A point of the settings panel (fractions of its image), once it has risen to the middle of the
// screen: 0.44 of the screen's height, or 0.79 of its width where that is less.
function settingsPoint(screen, px, py) {
  const image = pngSize('BigTable.png');
  const scale = Math.min((0.44 * screen.height) / image.height, (0.79 * screen.width) / image.width);
  return [0.5 + ((px - 0.5) * image.width * scale) / screen.width, 0.5 + ((py - 0.5) * image.height * scale) / screen.height];
}
const PANEL = { sound: [0.75, 0.83], music: [0.75, 0.68], vibration: [0.75, 0.53], shake: [0.75, 0.38],
  backup: [0.3, 0.235], restore: [0.7, 0.235] };

async function screenOf(game) {
  return game.page.evaluate(() => {
    const c = document.getElementById('canvas');
    return { width: c.width, height: c.height };
  });
}

async function storedText(game, key = SAVE_KEY) {
  return game.page.evaluate((k) => window.localStorage.getItem(k), key);
}

async function openSettings(game) {
  await game.tap(...SETTINGS_BUTTON);
  await game.play(900);  // the panel rises in half a second
}

test('settings: at once, after a reload, backed up and restored byte for byte, a damaged backup refused', { timeout: 300_000 }, async () => {
  const context = await env.browser.newContext(PHONE);
  await context.addInitScript(() => {
    window.__buzzes = [];
    navigator.vibrate = (ms) => { window.__buzzes.push(ms); return true; };
  });
  // The player's own save (local storage): what a backup is made of and a restore replaces.
  const game = await GamePage.openOnSave(context, env.base, { trace: '' });
  await game.waitForScene('MainMenuScene');
  const screen = await screenOf(game);
  const tapPanel = (name) => game.tap(...settingsPoint(screen, ...PANEL[name]));
  await game.play(500);

  await openSettings(game);
  mkdirSync(shotsDir, { recursive: true });
  writeFileSync(path.join(shotsDir, 'settings-phone.png'), await canvasShot(game.page));

  // The backup, before anything changed: exactly what local storage holds.
  const downloaded = game.page.waitForEvent('download');
  await tapPanel('backup');
  const backup = readFileSync(await (await downloaded).path(), 'utf8');
  const original = await storedText(game);
  assert.equal(backup, original);

  // Sound off: the next touches play nothing; the music a step louder at once.
  let from = game.mark();
  await tapPanel('sound');
  await tapPanel('music');
  await game.waitForLine('trace: volume 0.03', { from });
  await game.pause(300);
  assert.deepEqual(game.lines.slice(from).filter((l) => l.startsWith('trace: sound')), []);
  // Vibration off and on again: the motor answers the second touch.
  await tapPanel('vibration');
  await tapPanel('vibration');
  assert.deepEqual(await game.page.evaluate(() => window.__buzzes), [40]);
  assert.equal(await game.value('SoundEffects'), 0);
  assert.equal(await game.value('MusicVolume'), 3);

  // A reload keeps them: still silent, the music at its new volume.
  from = game.mark();
  await game.reload();
  await game.waitForLine('trace: volume 0.03', { from });
  assert.equal(await game.value('SoundEffects'), 0);
  const changed = await storedText(game);

  // A damaged backup: refused with a line saying why, and nothing replaced.
  await openSettings(game);
  from = game.mark();
  let chooser = game.page.waitForEvent('filechooser');
  await tapPanel('restore');
  await (await chooser).setFiles({ name: 'tarnwold-backup.txt', mimeType: 'text/plain', buffer: Buffer.from(original.slice(0, -3) + 'x=1=\n') });
  await game.waitForLine(/Restore: refused, the progress is unchanged: damaged at line \d+ of the uploaded file: /, { from });
  assert.equal(await storedText(game), changed);
  assert.equal(await storedText(game, SAVE_KEY + '.replaced-1'), null);

  // The good backup: the save is the backup again, byte for byte, and the one it replaced is kept.
  from = game.mark();
  chooser = game.page.waitForEvent('filechooser');
  await tapPanel('restore');
  await (await chooser).setFiles({ name: 'tarnwold-backup.txt', mimeType: 'text/plain', buffer: Buffer.from(backup) });
  await game.waitForScene('MainMenuScene', from);
  assert.equal(await storedText(game), backup);
  assert.equal(await storedText(game, SAVE_KEY + '.replaced-1'), changed);
  // The restored settings hold at once: the sound is on again.
  from = game.mark();
  await game.play(1500);
  await openSettings(game);
  await game.waitForLine('trace: sound Click.wav', { from });
  assert.deepEqual(game.errors, []);
  await context.close();
});

test('the music as the browser decodes it: whole bars, and a wrap no quieter than the music', { timeout: 120_000 }, async () => {
  const score = readFileSync(path.join(root, 'assets/music/score.txt'), 'utf8');
  const tempo = Number(score.match(/^tempo (\S+)/m)[1]);
  const bars = Number(score.match(/^bars (\S+)/m)[1]);
  const expected = Math.round((60 / tempo / 4) * 44100) * 16 * bars;
  // The very file the site's sound package carries (it ships the music as it is made).
  const music = readFileSync(path.join(buildDir, 'assets', 'Music.mp3')).toString('base64');
  const page = await env.browser.newPage();
  await page.goto(env.base + 'not-here').catch(() => {});
  const seam = await page.evaluate(async (base64) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)).buffer;
    const buffer = await new OfflineAudioContext(1, 44100, 44100).decodeAudioData(bytes);
    const s = buffer.getChannelData(0);
    const n = s.length, w = 441, around = 4410;
    const level = (get, from) => {
      let q = 0;
      for (let i = from; i < from + w; i++) q += get(i) * get(i);
      return 20 * Math.log10(Math.sqrt(q / w) + 1e-12);
    };
    const wrap = (i) => (i < around ? s[n - around + i] : s[i - around]);
    let quietestInside = 0;
    for (let at = around; at + w + around <= n; at += w) quietestInside = Math.min(quietestInside, level((i) => s[i], at));
    let quietestAtWrap = 0;
    for (let at = 0; at + w <= 2 * around; at += 220) quietestAtWrap = Math.min(quietestAtWrap, level(wrap, at));
    return { rate: buffer.sampleRate, length: n, quietestInside, quietestAtWrap,
      tail: Array.from(s.slice(n - 4)).map((x) => Math.round(x * 32768)), head: Array.from(s.slice(0, 4)).map((x) => Math.round(x * 32768)) };
  }, music);
  console.log(`music in the browser: ${seam.length} samples at ${seam.rate} Hz; samples at the wrap ${seam.tail.join(' ')} | ${seam.head.join(' ')}; ` +
    `quietest 10 ms at the wrap ${seam.quietestAtWrap.toFixed(1)} dB, inside ${seam.quietestInside.toFixed(1)} dB`);
  assert.equal(seam.length, expected, 'the decoder left the encoder\'s delay or padding in');
  assert.ok(seam.quietestAtWrap >= seam.quietestInside - 1, 'a dip at the wrap');
  await page.close();
});
