// The browser's side of the web backend: Web Audio, local storage, new tabs, the canvas's size and
// the first-frame signal. Each function is called from C++ (WebAudioPlayer, WebProgressStore,
// WebBrowser, WebPlatform) with plain numbers and UTF-8 strings.
mergeInto(LibraryManager.library, {
  $TarnwoldAudio: {
    context: null,
    gain: null,
    buffers: {},      // path -> AudioBuffer, or null while decoding / when it cannot be decoded
    wantedMusic: null, // {path, loop}: what the game asked for, started once audio may play
    musicSource: null,
    musicPath: null,
    volume: 1,
    unlocked: false,
    hidden: false,
    arrived: false,   // the sounds' package is in the file system (it comes after the first frame)

    start: function () {
      if (TarnwoldAudio.context) return true;
      var Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return false;
      try {
        TarnwoldAudio.context = new Context();
      } catch (e) {
        return false;
      }
      TarnwoldAudio.gain = TarnwoldAudio.context.createGain();
      TarnwoldAudio.gain.gain.value = TarnwoldAudio.volume;
      TarnwoldAudio.gain.connect(TarnwoldAudio.context.destination);
      // The page calls this when another tab takes the game over: no more sound from this one.
      Module['tarnwoldSilence'] = function () {
        TarnwoldAudio.hidden = true;
        TarnwoldAudio.context.suspend();
      };
      // The page calls this once the sounds' package has landed: the music asked for may start.
      Module['tarnwoldAudioArrived'] = function () {
        TarnwoldAudio.arrived = true;
        TarnwoldAudio.startWantedMusic();
      };
      // Browsers let sound start only from a user's gesture: the first touch, click or key.
      var unlock = function () {
        if (TarnwoldAudio.hidden) return;
        var ctx = TarnwoldAudio.context;
        var resumed = ctx.state === 'running' ? Promise.resolve() : ctx.resume();
        resumed.then(function () {
          if (ctx.state !== 'running') return;
          TarnwoldAudio.unlocked = true;
          TarnwoldAudio.startWantedMusic();
          ['touchend', 'mousedown', 'keydown', 'pointerup'].forEach(function (name) {
            document.removeEventListener(name, unlock, true);
          });
        }, function () {});
      };
      ['touchend', 'mousedown', 'keydown', 'pointerup'].forEach(function (name) {
        document.addEventListener(name, unlock, true);
      });
      document.addEventListener('visibilitychange', function () {
        TarnwoldAudio.hidden = document.visibilityState === 'hidden';
        if (!TarnwoldAudio.unlocked) return;
        if (TarnwoldAudio.hidden) TarnwoldAudio.context.suspend();
        else TarnwoldAudio.context.resume();
      });
      return true;
    },

    // Decodes a file of the game's file system once; calls back with the buffer (or null).
    load: function (path, done) {
      var cached = TarnwoldAudio.buffers[path];
      if (cached) { done(cached); return; }
      if (cached === null) return;  // being decoded, or undecodable
      TarnwoldAudio.buffers[path] = null;
      var bytes;
      try {
        bytes = FS.readFile(path);
      } catch (e) {
        if (!TarnwoldAudio.arrived) delete TarnwoldAudio.buffers[path];  // asked again once it lands
        return;
      }
      var copy = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
      TarnwoldAudio.context.decodeAudioData(copy, function (buffer) {
        TarnwoldAudio.buffers[path] = buffer;
        done(buffer);
      }, function () {
        console.log('tarnwold: cannot decode ' + path);
      });
    },

    startWantedMusic: function () {
      var wanted = TarnwoldAudio.wantedMusic;
      if (!wanted || !TarnwoldAudio.unlocked) return;
      if (TarnwoldAudio.musicSource && TarnwoldAudio.musicPath === wanted.path) return;
      TarnwoldAudio.load(wanted.path, function (buffer) {
        if (TarnwoldAudio.wantedMusic !== wanted) return;  // another tune was asked for meanwhile
        if (TarnwoldAudio.musicSource) TarnwoldAudio.musicSource.stop();
        var source = TarnwoldAudio.context.createBufferSource();
        source.buffer = buffer;
        source.loop = wanted.loop;
        source.connect(TarnwoldAudio.gain);
        source.start();
        TarnwoldAudio.musicSource = source;
        TarnwoldAudio.musicPath = wanted.path;
      });
    },
  },

  tarnwold_audio_start__deps: ['$TarnwoldAudio'],
  tarnwold_audio_start: function () {
    return TarnwoldAudio.start() ? 1 : 0;
  },

  tarnwold_audio_arrived__deps: ['$TarnwoldAudio'],
  tarnwold_audio_arrived: function () {
    return TarnwoldAudio.arrived || Module['tarnwoldAudioPending'] === false ? 1 : 0;
  },

  tarnwold_audio_play_effect__deps: ['$TarnwoldAudio'],
  tarnwold_audio_play_effect: function (pathPtr) {
    if (!TarnwoldAudio.context) return;
    var path = UTF8ToString(pathPtr);
    // Effects before the first gesture are dropped (they would all sound at once when it comes),
    // but decoded already so the first one after it is not late.
    TarnwoldAudio.load(path, function (buffer) {
      if (!TarnwoldAudio.unlocked || TarnwoldAudio.context.state !== 'running') return;
      var source = TarnwoldAudio.context.createBufferSource();
      source.buffer = buffer;
      source.connect(TarnwoldAudio.context.destination);
      source.start();
    });
  },

  tarnwold_audio_play_music__deps: ['$TarnwoldAudio'],
  tarnwold_audio_play_music: function (pathPtr, loop) {
    if (!TarnwoldAudio.context) return;
    var path = UTF8ToString(pathPtr);
    if (TarnwoldAudio.wantedMusic && TarnwoldAudio.wantedMusic.path === path && TarnwoldAudio.musicSource) return;
    TarnwoldAudio.wantedMusic = {path: path, loop: !!loop};
    TarnwoldAudio.startWantedMusic();
  },

  tarnwold_audio_set_music_volume__deps: ['$TarnwoldAudio'],
  tarnwold_audio_set_music_volume: function (volume) {
    TarnwoldAudio.volume = volume;
    if (TarnwoldAudio.gain) TarnwoldAudio.gain.gain.value = volume;
  },

  // --- local storage: 1 done, 0 blocked or full (with the reason in the console) ----------------
  tarnwold_storage_read: function (keyPtr) {
    // Returns a malloc'd UTF-8 copy, or 0 when there is no value; -1 when storage is blocked.
    var value;
    try {
      value = window.localStorage.getItem(UTF8ToString(keyPtr));
    } catch (e) {
      return -1;
    }
    if (value === null) return 0;
    var size = lengthBytesUTF8(value) + 1;
    var ptr = _malloc(size);
    stringToUTF8(value, ptr, size);
    return ptr;
  },

  tarnwold_storage_has: function (keyPtr) {
    try {
      return window.localStorage.getItem(UTF8ToString(keyPtr)) === null ? 0 : 1;
    } catch (e) {
      return -1;
    }
  },

  // 2: another tab of the game took the save over (the page sets the flag); nothing is written.
  tarnwold_storage_write: function (keyPtr, valuePtr) {
    if (Module['tarnwoldHandedOver']) return 2;
    try {
      window.localStorage.setItem(UTF8ToString(keyPtr), UTF8ToString(valuePtr));
      return 1;
    } catch (e) {
      return 0;
    }
  },

  // --- the device's extras: vibration, reduced motion, backups ---------------------------------------
  tarnwold_can_vibrate: function () {
    return typeof navigator.vibrate === 'function' ? 1 : 0;
  },

  tarnwold_vibrate: function (milliseconds) {
    try { navigator.vibrate(milliseconds); } catch (e) {}
  },

  tarnwold_prefers_reduced_motion: function () {
    try {
      return window.matchMedia && window.matchMedia('(prefers-reduced-motion: reduce)').matches ? 1 : 0;
    } catch (e) {
      return 0;
    }
  },

  // The backup as a download of a text file; 1 when the browser took it.
  tarnwold_backup_download: function (namePtr, textPtr) {
    try {
      var blob = new Blob([UTF8ToString(textPtr)], {type: 'text/plain'});
      var link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = UTF8ToString(namePtr);
      link.style.display = 'none';
      document.body.appendChild(link);
      link.click();
      setTimeout(function () { URL.revokeObjectURL(link.href); link.remove(); }, 1000);
      return 1;
    } catch (e) {
      return 0;
    }
  },

  // Asks the player for a backup file; its bytes go to tarnwold_backup_received. A file picker opens
  // only from a gesture that counts as one (a touch's end, a click, a key): when the game asks at a
  // touch's start, the picker opens at that touch's end.
  tarnwold_backup_pick__deps: ['malloc'],
  tarnwold_backup_pick: function (maxBytes) {
    var input = document.createElement('input');
    input.type = 'file';
    input.accept = '.txt,text/plain';
    input.style.display = 'none';
    input.addEventListener('change', function () {
      var file = input.files && input.files[0];
      input.remove();
      if (!file) return;
      if (file.size > maxBytes) {
        Module['_tarnwold_backup_received'](0, -1);
        return;
      }
      file.arrayBuffer().then(function (buffer) {
        var bytes = new Uint8Array(buffer);
        var ptr = _malloc(bytes.length + 1);
        HEAPU8.set(bytes, ptr);
        HEAPU8[ptr + bytes.length] = 0;
        Module['_tarnwold_backup_received'](ptr, bytes.length);
      });
    });
    document.body.appendChild(input);
    var open = function () { input.click(); };
    var activation = navigator.userActivation;
    if (!activation || activation.isActive) { open(); return; }
    var once = function () {
      ['touchend', 'mouseup', 'keyup'].forEach(function (name) { document.removeEventListener(name, once, true); });
      open();
    };
    ['touchend', 'mouseup', 'keyup'].forEach(function (name) { document.addEventListener(name, once, true); });
  },

  // The throwaway save's text after each of its flushes, where the page (and a test) can read it.
  tarnwold_throwaway_saved: function (textPtr) {
    Module['throwawaySave'] = UTF8ToString(textPtr);
  },

  // Saves cannot be written (0) or the stored save cannot be read (1): the page tells the player.
  tarnwold_save_trouble: function (unreadable) {
    if (typeof Module['onSaveTrouble'] === 'function') Module['onSaveTrouble'](unreadable ? 'unreadable' : 'unwritable');
  },

  // The program could not start (bad arguments): the page shows why, and a way to start normally.
  tarnwold_start_failed: function (textPtr) {
    var text = UTF8ToString(textPtr);
    console.log('tarnwold: could not start: ' + text);
    if (typeof Module['onStartFailed'] === 'function') Module['onStartFailed'](text);
  },

  // Where the game's screen lies on the canvas, for the page and its tests.
  tarnwold_layout_changed: function (screenWidth, screenHeight, outputWidth, outputHeight, x, y, width, height) {
    Module['tarnwoldLayout'] = {
      screen: [screenWidth, screenHeight], canvas: [outputWidth, outputHeight], drawn: [x, y, width, height],
    };
  },

  // A phone or tablet (a finger is the main pointer): the game lays out for it held upright.
  tarnwold_prefers_portrait: function () {
    return window.matchMedia && window.matchMedia('(pointer: coarse)').matches ? 1 : 0;
  },

  // --- the rest ------------------------------------------------------------------------------------
  tarnwold_open_url: function (urlPtr) {
    window.open(UTF8ToString(urlPtr), '_blank', 'noopener');
  },

  tarnwold_console_log: function (linePtr) {
    console.log(UTF8ToString(linePtr));
  },

  // A script (a replay) has run to its end: the save is flushed and the frames stopped.
  tarnwold_script_finished: function () {
    console.log('tarnwold: script finished');
    if (typeof Module['onScriptFinished'] === 'function') Module['onScriptFinished']();
  },

  // The game's own clock in frames of 1/60 s, for the page's tests to wait on game time.
  tarnwold_game_frames: function (frames) {
    Module['tarnwoldGameFrames'] = frames;
  },

  tarnwold_first_frame: function () {
    Module['tarnwoldReady'] = true;
    console.log('tarnwold: first frame');
  },

  // The canvas's CSS size times the device's pixel ratio: the pixels it should have.
  tarnwold_canvas_wanted_size: function (widthPtr, heightPtr) {
    var canvas = Module['canvas'];
    var ratio = window.devicePixelRatio || 1;
    var rect = canvas.getBoundingClientRect();
    var w = rect.width > 0 ? rect.width : window.innerWidth;
    var h = rect.height > 0 ? rect.height : window.innerHeight;
    HEAP32[widthPtr >> 2] = Math.max(1, Math.round(w * ratio));
    HEAP32[heightPtr >> 2] = Math.max(1, Math.round(h * ratio));
  },

  tarnwold_device_pixel_ratio: function () {
    return window.devicePixelRatio || 1;
  },

  // A device file whose lines go to the console with a prefix (the trace).
  tarnwold_make_console_device__deps: ['$FS'],
  tarnwold_make_console_device: function (pathPtr, prefixPtr) {
    var path = UTF8ToString(pathPtr), prefix = UTF8ToString(prefixPtr);
    var pending = [];
    var id = FS.makedev(64, 1);
    FS.registerDevice(id, {
      open: function () {},
      close: function () {},
      write: function (stream, buffer, offset, length) {
        for (var i = 0; i < length; i++) {
          var byte = buffer[offset + i];
          if (byte === 10) {
            console.log(prefix + UTF8ArrayToString(pending, 0));
            pending = [];
          } else {
            pending.push(byte);
          }
        }
        return length;
      },
    });
    FS.mkdev(path, id);
  },
});
