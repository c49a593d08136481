// Starts the game on the page: checks for WebGL, reads the few things an address may ask for,
// keeps one tab at a time on the player's save, shows the download's progress, and once the first
// frame is drawn fetches the sounds and registers the service worker for offline play.
//
// The address is not a command line. A player's link may carry `replay=` (a recorded run to watch);
// everything else a link brings (tracking parameters and the like) is ignored. The options of the
// desktop program's automation (script, speed, size, seed, time, trace, ads, demo) are honoured
// only on a throwaway save in memory, with a banner saying so: nothing in an address can touch the
// player's progress. A test driver that needs them on the real save sets
// `window.tarnwoldTestOptions` (e.g. {trace: '', seed: 7}) before the page runs; a link cannot.
'use strict';

(function () {
  const AUTOMATION = ['script', 'speed', 'size', 'seed', 'time', 'trace', 'ads', 'demo'];
  const SAVE_LOCK = 'tarnwold.save';
  const TAKE_OVER = 'tarnwold.takeOver';  // sessionStorage: this tab asked to play here
  const REPLAY_FORMAT = 1;

  const loading = document.getElementById('loading');
  const fill = document.getElementById('bar-fill');
  const bar = loading.querySelector('.bar');
  const status = document.getElementById('status');

  function show(id) {
    for (const overlay of document.querySelectorAll('.overlay')) overlay.classList.add('hidden');
    document.getElementById(id).classList.remove('hidden');
  }

  function hasWebGL() {
    try {
      const probe = document.createElement('canvas');
      return !!(window.WebGLRenderingContext && probe.getContext('webgl'));
    } catch (e) {
      return false;
    }
  }

  function setProgress(fraction, text) {
    const percent = Math.max(0, Math.min(100, Math.round(fraction * 100)));
    fill.style.width = percent + '%';
    bar.setAttribute('aria-valuenow', String(percent));
    if (text !== undefined) status.textContent = text;
  }

  // The page without its query: the game on the player's own save.
  const plainAddress = window.location.pathname;

  function failed(text) {
    document.getElementById('failed-text').textContent = text;
    for (const link of document.querySelectorAll('.play-normally')) link.href = plainAddress;
    show('failed');
    console.log('tarnwold: start failed: ' + text);
  }

  // A banner over the top of the game (touches pass through it, but for its link).
  function banner(text, withLink) {
    const el = document.getElementById('banner');
    el.querySelector('.banner-text').textContent = text;
    const link = el.querySelector('a');
    link.href = plainAddress;
    link.classList.toggle('hidden', !withLink);
    el.classList.remove('hidden');
  }

  function notice(text) {
    const el = document.getElementById('notice');
    el.querySelector('.notice-text').textContent = text;
    el.classList.remove('hidden');
  }

  // --- what the address asks for ----------------------------------------------------------------

  // ?seed=7&time=...&trace -> ['--seed', '7', '--time', '...', '--trace']
  function argumentsOf(entries) {
    const args = [];
    for (const [name, value] of entries) {
      args.push('--' + name);
      if (value !== '' && value !== true) args.push(String(value));
    }
    return args;
  }

  function fromBase64Url(text) {
    const b64 = text.replace(/-/g, '+').replace(/_/g, '/');
    const raw = atob(b64 + '='.repeat((4 - (b64.length % 4)) % 4));
    return Uint8Array.from(raw, (c) => c.charCodeAt(0));
  }

  // A replay link: "1." and the run's description (its screen, seed, time, ads, starting save and
  // input script) as JSON, deflated and in base64url (scripts/replay-link.py writes them).
  async function decodeReplay(text) {
    const dot = text.indexOf('.');
    if (dot < 0 || Number(text.slice(0, dot)) !== REPLAY_FORMAT) throw new Error('it is not a replay link this game knows');
    let bytes;
    try {
      bytes = fromBase64Url(text.slice(dot + 1));
    } catch (e) {
      throw new Error('it is damaged (not base64url)');
    }
    let json;
    try {
      const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw'));
      json = await new Response(stream).text();
    } catch (e) {
      throw new Error('it is damaged or cut short');
    }
    let run;
    try {
      run = JSON.parse(json);
    } catch (e) {
      throw new Error('it is damaged (not a run)');
    }
    if (typeof run !== 'object' || run === null || typeof run.script !== 'string') throw new Error('it holds no run');
    const args = ['--script', run.script, '--watch', '--throwaway-save=' + (typeof run.save === 'string' ? run.save : '')];
    for (const name of ['size', 'seed', 'time', 'ads']) {
      if (run[name] !== undefined && run[name] !== null) args.push('--' + name, String(run[name]));
    }
    return args;
  }

  // How this page plays: {kind: 'player'|'replay'|'test', args, bannerText}.
  async function readAddress() {
    const query = new URLSearchParams(window.location.search);
    const automation = AUTOMATION.filter((name) => query.has(name)).map((name) => [name, query.get(name)]);
    if (query.has('replay')) {
      const args = await decodeReplay(query.get('replay'));
      // Watching may be sped up or traced; nothing else of the address is read.
      for (const [name, value] of automation) if (name === 'speed' || name === 'trace') args.push(...argumentsOf([[name, value]]));
      return { kind: 'replay', args, bannerText: 'Replay of a recorded run. Your own game is not touched.' };
    }
    if (automation.length) {
      return {
        kind: 'test',
        args: [...argumentsOf(automation), '--throwaway-save='],
        bannerText: 'Test mode: played on a throwaway save, nothing here is kept.',
      };
    }
    const test = window.tarnwoldTestOptions;
    const args = test && typeof test === 'object'
      ? argumentsOf(Object.entries(test).filter(([name]) => AUTOMATION.includes(name))) : [];
    return { kind: 'player', args };
  }

  // --- one tab on the save ----------------------------------------------------------------------

  // Resolves once this tab holds the save (the lock is kept for the page's life); a second tab is
  // offered to play here instead, which hands the save over from the first.
  function holdTheSave(onLost) {
    if (!navigator.locks) return Promise.resolve();
    const steal = sessionStorage.getItem(TAKE_OVER) === '1';
    sessionStorage.removeItem(TAKE_OVER);
    return new Promise((resolve) => {
      let holding = false;
      const held = (lock) => {
        if (!lock) {
          show('elsewhere');
          console.log('tarnwold: the game is open in another tab');
          // Once the other tab is closed, this one starts by itself.
          navigator.locks.request(SAVE_LOCK, (later) => {
            show('loading');
            return held(later);
          }).catch(() => (holding ? onLost() : undefined));
          return undefined;
        }
        holding = true;
        resolve();
        return new Promise(() => {});  // held until the page goes, or another tab takes it
      };
      const options = steal ? { steal: true } : { ifAvailable: true };
      // Taken over by another tab, the held lock's request fails; one that fails at once (locks
      // refused here) plays as browsers without locks do.
      navigator.locks.request(SAVE_LOCK, options, held).catch(() => (holding ? onLost() : resolve()));
    });
  }

  function playHere() {
    sessionStorage.setItem(TAKE_OVER, '1');
    window.location.reload();
  }
  for (const button of document.querySelectorAll('.play-here')) button.addEventListener('click', playHere);

  // --- start ----------------------------------------------------------------------------------

  // No pinch zoom (Safari's gestures), no pull-to-refresh or page scrolling by a dragged finger.
  document.addEventListener('gesturestart', (e) => e.preventDefault());
  document.addEventListener('touchmove', (e) => {
    if (!e.target.closest || !e.target.closest('.overlay, .notice')) e.preventDefault();
  }, { passive: false });
  document.getElementById('notice-close').addEventListener('click', () => {
    document.getElementById('notice').classList.add('hidden');
  });

  if (!hasWebGL()) {
    console.error('tarnwold: WebGL is not available');
    show('no-webgl');
    return;
  }

  let ready = false;
  let startedFailing = false;
  const Module = {
    canvas: document.getElementById('canvas'),
    arguments: [],
    tarnwoldAudioPending: true,
    // emscripten reports the data package's download as "Downloading data... (LOADED/TOTAL)".
    setStatus(text) {
      if (ready || !text) return;
      const m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text);
      if (m && Number(m[2]) > 0) setProgress(0.1 + 0.85 * (Number(m[1]) / Number(m[2])), 'Loading...');
      else if (/^Running/.test(text)) setProgress(0.97, 'Starting...');
    },
    onAbort(what) {
      if (!startedFailing) failed('The game could not start' + (what ? ': ' + what : '.'));
    },
    onStartFailed(text) {
      startedFailing = true;
      failed('The game could not start with what this address asks for: ' + text + '.');
    },
    onSaveTrouble(kind) {
      if (Module.saveTroubleShown) return;
      Module.saveTroubleShown = true;
      notice(kind === 'unreadable'
        ? 'Your saved game could not be read, so it is kept as it is and nothing is saved over it. ' +
          'You can play on, but what you earn now will not be kept.'
        : 'This browser does not let the game save here (a private window, site data turned off, or ' +
          'storage full). You can play on, but your progress will be lost when you close the page.');
    },
    onScriptFinished() {
      if (Module.kind === 'replay') banner('The replay is over.', true);
    },
    monitorRunDependencies(left) {
      if (left === 0 && Module.audioRequested && !Module.audioLanded) {
        Module.audioLanded = true;
        if (Module.tarnwoldAudioArrived) Module.tarnwoldAudioArrived();
      }
    },
  };
  // The game sets this once its first frame is drawn: then the canvas takes over from the bar.
  Object.defineProperty(Module, 'tarnwoldReady', {
    configurable: true,
    enumerable: true,
    get() { return ready; },
    set(value) {
      ready = !!value;
      if (!ready) return;
      // Milliseconds from the start of the page's load: the start-up figure of the measurements.
      Module.firstFrameMs = performance.now();
      setProgress(1);
      loading.classList.add('hidden');
      afterFirstFrame();
    },
  });
  window.Module = Module;
  setProgress(0.05, 'Loading...');

  function addScript(src, onError) {
    const script = document.createElement('script');
    script.src = src;
    script.async = false;  // in the order added: the data's loader before the program
    script.onerror = onError;
    document.body.appendChild(script);
  }

  // What the first frame does not need: the sounds, the offline cache, storage that lasts.
  function afterFirstFrame() {
    Module.audioRequested = true;
    addScript('audio.js', () => {
      Module.tarnwoldAudioPending = false;
      console.log('tarnwold: the sounds could not be loaded; the game plays silent');
    });
    if (Module.kind === 'player' && navigator.storage && navigator.storage.persist) {
      navigator.storage.persist().then((kept) => console.log('tarnwold: storage kept: ' + kept), () => {});
    }
    if ('serviceWorker' in navigator && window.isSecureContext) {
      navigator.serviceWorker.register('sw.js').catch((e) => console.log('tarnwold: no offline cache: ' + e.message));
    }
  }

  function handedOver() {
    Module.tarnwoldHandedOver = true;  // the store writes nothing more
    if (Module.pauseMainLoop) Module.pauseMainLoop();
    if (Module.tarnwoldSilence) Module.tarnwoldSilence();
    show('moved');
    console.log('tarnwold: the game moved to another tab');
  }

  (async () => {
    let mode;
    try {
      mode = await readAddress();
    } catch (e) {
      failed('This replay link cannot be played: ' + e.message + '.');
      return;
    }
    Module.kind = mode.kind;
    Module.arguments = mode.args;
    if (mode.kind === 'player') await holdTheSave(handedOver);
    else banner(mode.bannerText, true);
    addScript('tarnwold-data.js', () => Module.onAbort('the game\'s data could not be loaded'));
    addScript('tarnwold.js', () => Module.onAbort('tarnwold.js could not be loaded'));
  })();
})();
