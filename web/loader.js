// Starts the game on the page: checks for WebGL, turns the address's query into the program's
// arguments, shows the download's progress, and registers the service worker for offline play.
'use strict';

(function () {
  const loading = document.getElementById('loading');
  const fill = document.getElementById('bar-fill');
  const bar = loading.querySelector('.bar');
  const status = document.getElementById('status');

  function show(id) {
    loading.classList.add('hidden');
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

  // ?seed=7&time=2026-12-23T10:00:00&demo  ->  --seed 7 --time 2026-12-23T10:00:00 --demo
  function argumentsFromQuery(search) {
    const args = [];
    for (const [name, value] of new URLSearchParams(search)) {
      if (!name) continue;
      args.push('--' + name);
      if (value !== '') args.push(value);
    }
    return args;
  }

  function setProgress(fraction, text) {
    const percent = Math.max(0, Math.min(100, Math.round(fraction * 100)));
    fill.style.width = percent + '%';
    bar.setAttribute('aria-valuenow', String(percent));
    if (text !== undefined) status.textContent = text;
  }

  // No pinch zoom (Safari's gestures), no pull-to-refresh or page scrolling by a dragged finger.
  document.addEventListener('gesturestart', (e) => e.preventDefault());
  document.addEventListener('touchmove', (e) => e.preventDefault(), { passive: false });

  if (!hasWebGL()) {
    console.error('tarnwold: WebGL is not available');
    show('no-webgl');
    return;
  }

  let ready = false;
  const Module = {
    canvas: document.getElementById('canvas'),
    arguments: argumentsFromQuery(window.location.search),
    // emscripten reports the data package's download as "Downloading data... (LOADED/TOTAL)".
    setStatus(text) {
      if (ready || !text) return;
      const m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text);
      if (m && Number(m[2]) > 0) setProgress(0.1 + 0.85 * (Number(m[1]) / Number(m[2])), 'Loading...');
      else if (/^Running/.test(text)) setProgress(0.97, 'Starting...');
    },
    onAbort(what) {
      const text = document.getElementById('failed-text');
      text.textContent = 'The game could not start' + (what ? ': ' + what : '.');
      show('failed');
    },
  };
  // The game sets this once its first frame is drawn: then the canvas takes over from the bar.
  Object.defineProperty(Module, 'tarnwoldReady', {
    configurable: true,
    enumerable: true,
    get() { return ready; },
    set(value) {
      ready = !!value;
      if (ready) {
        // Milliseconds from the start of the page's load: the start-up figure of the measurements.
        Module.firstFrameMs = performance.now();
        setProgress(1);
        loading.classList.add('hidden');
      }
    },
  });
  window.Module = Module;
  setProgress(0.05, 'Loading...');

  const script = document.createElement('script');
  script.src = 'tarnwold.js';
  script.async = true;
  script.onerror = () => Module.onAbort('tarnwold.js could not be loaded');
  document.body.appendChild(script);

  if ('serviceWorker' in navigator && window.isSecureContext) {
    window.addEventListener('load', () => {
      navigator.serviceWorker.register('sw.js').catch((e) => console.log('tarnwold: no offline cache: ' + e.message));
    });
  }
})();
