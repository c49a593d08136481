// What the browser tests share: the site served from 127.0.0.1, Debian's Chromium through
// playwright-core, phone and desktop contexts, and a page object that knows the game's console
// lines, its save in local storage and where on the canvas a screen fraction lies.
import { spawn } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const buildDir = process.env.TARNWOLD_WEB_BUILD || path.join(root, 'build/web');
export const siteDir = process.env.TARNWOLD_WEB_SITE || path.join(buildDir, 'site');
export const shotsDir = process.env.TARNWOLD_WEB_SHOTS || path.join(root, 'build/web-shots');
export const chromiumPath = process.env.TARNWOLD_CHROMIUM || '/usr/bin/chromium';
export const SAVE_KEY = 'tarnwold.progress';
export const KEY_PREFIX = 'com.Ostrevik.Tarnwold.';
// Generous for a two-core machine rendering WebGL in software.
export const LOAD_TIMEOUT = 60_000;

export const PHONE = { viewport: { width: 393, height: 852 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true };
export const DESKTOP = { viewport: { width: 960, height: 720 }, deviceScaleFactor: 1, hasTouch: false, isMobile: false };

export function requireSite() {
  for (const f of ['index.html', 'tarnwold.js', 'tarnwold.wasm', 'tarnwold.data', 'sw.js']) {
    if (!existsSync(path.join(siteDir, f))) {
      throw new Error(`${path.join(siteDir, f)} is missing: build the web version first (scripts/web.sh --build-only)`);
    }
  }
}

// The site served by the game's own server (web/serve.py, as ./play --web runs it) on a free port
// of 127.0.0.1: precompressed files, "not modified" for an unchanged one. Every request it answers
// is listed, with the bytes it sent (headers too).
export async function serveSite(dir = siteDir) {
  const child = spawn('/usr/bin/python3', [path.join(root, 'web/serve.py'), '--directory', dir, '--port', '0', '--log-requests'],
    { stdio: ['ignore', 'pipe', 'inherit'] });
  const served = [];
  let bytesSent = 0;
  const lines = createInterface({ input: child.stdout });
  const url = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('web/serve.py did not start')), 30_000);
    child.on('exit', (code) => reject(new Error(`web/serve.py ended with ${code}`)));
    lines.on('line', (line) => {
      const started = /^serving (\S+)/.exec(line);
      if (started) { clearTimeout(timer); resolve(started[1]); return; }
      const request = /^([A-Z]+) (\S+) (\d+) (\d+)$/.exec(line);
      if (!request) { console.error(`web/serve.py: ${line}`); return; }
      served.push({ method: request[1], path: request[2], status: Number(request[3]), bytes: Number(request[4]) });
      bytesSent += Number(request[4]);
    });
  });
  let closed = null;
  return {
    url,
    served,
    bytesSent: () => bytesSent,
    close: () => closed || (closed = new Promise((resolve) => {
      if (child.exitCode !== null) { resolve(); return; }
      child.once('exit', () => resolve());
      child.kill('SIGTERM');
    })),
  };
}

export async function launchChromium(extraArgs = []) {
  return chromium.launch({
    executablePath: chromiumPath,
    args: ['--headless=new', '--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      '--autoplay-policy=no-user-gesture-required', ...extraArgs],
  });
}

// An address's query: {seed: 7, trace: ''} -> ?seed=7&trace (automation in an address plays on a
// throwaway save; see GamePage.openOnSave for the player's own).
export function query(params = {}) {
  const parts = Object.entries(params).map(([k, v]) =>
    v === '' || v === true ? encodeURIComponent(k) : `${encodeURIComponent(k)}=${encodeURIComponent(String(v))}`);
  return parts.length ? '?' + parts.join('&') : '';
}

export function parseSave(text) {
  const values = {};
  for (const line of (text || '').split('\n')) {
    if (!line || line.startsWith('#')) continue;
    const eq = line.indexOf('=');
    if (eq > 0) values[line.slice(0, eq)] = Number(line.slice(eq + 1));
  }
  return values;
}

// One tab of the game: its console lines, its save, and taps at screen fractions.
export class GamePage {
  constructor(page) {
    this.page = page;
    this.lines = [];
    this.errors = [];
    this.waiters = [];
    this.speed = 1;  // game frames per drawn frame, as the page's `speed` asks
    page.on('console', (msg) => this.#heard(msg.text()));
    page.on('pageerror', (err) => { this.errors.push(String(err)); this.#heard('pageerror: ' + err); });
  }

  // The page at an address with this query.
  static async open(context, base, params = {}) {
    const game = new GamePage(await context.newPage());
    await game.goto(base, params);
    return game;
  }

  // The page with no query, driven with these options on the player's own save, as only a test
  // driver can (an init script sets them before the page runs, in every page of the context).
  static async openOnSave(context, base, options = {}) {
    await context.addInitScript((o) => { window.tarnwoldTestOptions = o; }, options);
    const game = await GamePage.open(context, base);
    game.speed = Number(options.speed) || 1;
    return game;
  }

  #heard(text) {
    for (const line of text.split('\n')) {
      this.lines.push(line);
      this.waiters = this.waiters.filter((w) => !(w.match(line) && (w.resolve(line), true)));
    }
  }

  // Resolves with the first console line from index `from` on that matches (a string is a whole
  // line, a RegExp a pattern).
  waitForLine(pattern, { timeout = LOAD_TIMEOUT, from = 0 } = {}) {
    const match = typeof pattern === 'string' ? (l) => l === pattern : (l) => pattern.test(l);
    const earlier = this.lines.slice(from).find(match);
    if (earlier !== undefined) return Promise.resolve(earlier);
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.waiters = this.waiters.filter((w) => w.resolve !== done);
        reject(new Error(`no console line ${pattern} within ${timeout} ms; the last lines:\n  ` +
          this.lines.slice(-25).join('\n  ')));
      }, timeout);
      const done = (line) => { clearTimeout(timer); resolve(line); };
      this.waiters.push({ match, resolve: done });
    });
  }

  mark() { return this.lines.length; }

  async goto(base, params = {}) {
    this.speed = Number(params.speed) || 1;
    const from = this.mark();
    await this.page.goto(base + query(params), { waitUntil: 'load', timeout: LOAD_TIMEOUT });
    await this.waitForLine('tarnwold: first frame', { from });
  }

  async reload() {
    const from = this.mark();
    await this.page.reload({ waitUntil: 'load', timeout: LOAD_TIMEOUT });
    await this.waitForLine('tarnwold: first frame', { from });
  }

  async waitForScene(name, from = 0, timeout = LOAD_TIMEOUT) {
    return this.waitForLine(`trace: scene ${name}`, { from, timeout });
  }

  // A screen fraction (from the bottom-left, as in the app's scripts) in the page's CSS pixels.
  async at(fx, fy) {
    const box = await this.page.locator('#canvas').boundingBox();
    return { x: box.x + fx * box.width, y: box.y + (1 - fy) * box.height };
  }

  async tap(fx, fy) {
    const p = await this.at(fx, fy);
    await this.page.touchscreen.tap(p.x, p.y);
  }

  async click(fx, fy) {
    const p = await this.at(fx, fy);
    await this.page.mouse.click(p.x, p.y);
  }

  async save() {
    return parseSave(await this.page.evaluate((key) => {
      try { return window.localStorage.getItem(key); } catch { return null; }
    }, SAVE_KEY));
  }

  async value(name) { return (await this.save())[KEY_PREFIX + name] ?? 0; }

  // What the throwaway save of an address's automation or replay holds (as of its last flush).
  async throwawaySave() {
    return parseSave(await this.page.evaluate(() => window.Module?.throwawaySave ?? ''));
  }

  // Real time, for what the browser does on its own (a service worker, the network).
  async pause(ms) { await this.page.waitForTimeout(ms); }

  // Game frames stepped so far (1/60 s each), as the game tells the page every drawn frame.
  async gameFrames() {
    return this.page.evaluate(() => (window.Module && window.Module.tarnwoldGameFrames) || 0);
  }

  // Lets the game play what ms of real time give at 60 frames a second (times the page's `speed`):
  // a fade, a panel's slide or the step clock take their time in game frames, and a busy machine
  // draws fewer of them a second.
  async play(ms, { timeout = LOAD_TIMEOUT * 3 } = {}) {
    const target = (await this.gameFrames()) + Math.ceil((ms / 1000) * 60 * this.speed);
    await this.page.waitForFunction((t) => ((window.Module && window.Module.tarnwoldGameFrames) || 0) >= t,
      target, { timeout, polling: 50 });
  }
}

// The pixel size of one of the game's generated images, read from its PNG header.
export function pngSize(name) {
  const data = readFileSync(path.join(buildDir, 'assets', name));
  return { width: data.readUInt32BE(16), height: data.readUInt32BE(20) };
}

// The site's server and one browser for a whole test file, started before its first test.
export function siteAndBrowser(before, after, browserArgs = []) {
  const env = {};
  before(async () => {
    requireSite();
    env.server = await serveSite();
    env.base = env.server.url;
    env.browser = await launchChromium(browserArgs);
  });
  after(async () => {
    await env.browser?.close();
    await env.server?.close();
  });
  return env;
}

// The canvas as PNG bytes (a clip in CSS pixels, or all of it).
export async function canvasShot(page, clip) {
  return page.screenshot({ clip, animations: 'disabled', caret: 'hide' });
}
