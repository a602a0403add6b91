// The page's half of the browser host: the sound, saves and web pages the
// game's C++ asks for (through window.lunettaHost), the input it is handed,
// and the automation contract window.lunetta:
//
//   lunetta.events    the game's events, the objects lunetta-replay writes to
//                     events.jsonl; a flush's event comes once its file is in
//                     IndexedDB (or says why it is not)
//   lunetta.screen    the running screen's class name
//   lunetta.frames    frames drawn so far
//   lunetta.firstFrameAt  performance.now() when the first frame was drawn
//   lunetta.play(t)   plays a replay script; resolves at its end, rejects
//                     with "line N: why" when a command fails
//   lunetta.shots     shot NAME: the frame as a PNG data URL
//   lunetta.outputs   dump NAME / settings NAME: the JSON text
//   lunetta.music     what the sound back end plays: {path, playing}
//   lunetta.ended     the game asked to end (the quit dialog's "yes")
//   lunetta.packages  {loaded, total} asset packages in
//   lunetta.touches   every touch handed to the game: {phase, id, x, y}, the
//                     phase "began", "moved", "ended" or "cancelled", x and y
//                     in design units (768 x 1024, y up)
//   lunetta.where(image[, n])  the page point (CSS pixels) at the centre of
//                     the n-th shown node showing `image`, or null
//
// index.html?hold launches the game and holds it at its first tick until
// play() is called: a script then starts where lunetta-replay starts it.
'use strict';

(function () {
  const host = {};
  const lunetta = {
    events: [], screen: '', frames: 0, shots: {}, outputs: {}, ended: false, touches: [],
    music: { path: '', playing: false },
  };
  window.lunettaHost = host;
  window.lunetta = lunetta;
  host.held = new URLSearchParams(location.search).has('hold');

  function module() { return window.Module; }
  function fs() { return window.FS; }

  // ---- saves: files under /data mirrored in IndexedDB -------------------------------

  const kDataFolder = '/data';
  const store = {
    db: null,
    pending: new Map(),  // path -> the promise of its latest write
  };

  function request(r) {
    return new Promise(function (resolve, reject) {
      r.onsuccess = function () { resolve(r.result); };
      r.onerror = function () { reject(r.error); };
    });
  }

  function transaction(mode, work) {
    return new Promise(function (resolve, reject) {
      if (!store.db) { reject(new Error('no IndexedDB')); return; }
      const tx = store.db.transaction('files', mode);
      work(tx.objectStore('files'));
      tx.oncomplete = function () { resolve(); };
      tx.onerror = function () { reject(tx.error); };
      tx.onabort = function () { reject(tx.error || new Error('aborted')); };
    });
  }

  // Opens the database and writes what it holds into /data; before the game starts.
  host.loadSaves = function () {
    try { fs().mkdir(kDataFolder); } catch (e) { /* there already */ }
    if (!window.indexedDB) {
      console.warn('lunetta: no IndexedDB here; saves last until the page closes');
      return Promise.resolve();
    }
    const open = indexedDB.open('lunetta', 1);
    open.onupgradeneeded = function () { open.result.createObjectStore('files'); };
    return request(open).then(function (db) {
      store.db = db;
      const files = db.transaction('files', 'readonly').objectStore('files');
      return Promise.all([request(files.getAllKeys()), request(files.getAll())]);
    }).then(function (both) {
      const keys = both[0], values = both[1];
      for (let i = 0; i < keys.length; ++i) {
        const path = String(keys[i]);
        if (!path.startsWith(kDataFolder + '/') || path.includes('/../')) continue;
        const parts = path.split('/');
        let dir = '';
        for (let k = 1; k < parts.length - 1; ++k) {
          dir += '/' + parts[k];
          try { fs().mkdir(dir); } catch (e) { /* there already */ }
        }
        fs().writeFile(path, new Uint8Array(values[i]));
      }
    }).catch(function (e) {
      console.warn('lunetta: saves could not be read from IndexedDB: ' + e);
    });
  };

  // The last step of an atomic write: the file now at `to` goes to IndexedDB
  // whole, in one transaction; `from` (a temporary, or a file moved aside)
  // is no longer there.
  host.fileRenamed = function (from, to) {
    if (!to.startsWith(kDataFolder + '/')) return;
    const bytes = fs().readFile(to);
    const write = transaction('readwrite', function (files) {
      files.delete(from);
      files.put(bytes, to);
    });
    store.pending.set(to, write);
    write.catch(function () { /* reported with the event that waits for it */ });
  };

  // The settings store and the saved pictures were written: wait for them.
  host.whenSaved = function () {
    return Promise.allSettled(Array.from(store.pending.values()));
  };

  // ---- events --------------------------------------------------------------------

  // In order; an event that reports a write waits, and the events after it
  // with it, until IndexedDB has the file.
  const queue = [];
  function pump() {
    while (queue.length) {
      const head = queue[0];
      if (head.wait) {
        if (!head.waiting) {
          head.waiting = true;
          head.wait.then(function () { head.wait = null; pump(); }, function (e) {
            head.wait = null;
            head.event.ok = false;
            head.event.error = 'IndexedDB: ' + e;
            console.warn('lunetta: ' + head.event.error);
            pump();
          });
        }
        return;
      }
      queue.shift();
      lunetta.events.push(head.event);
    }
  }

  host.event = function (line, savedPath) {
    const wait = savedPath ? store.pending.get(savedPath) || null : null;
    queue.push({ event: JSON.parse(line), wait: wait });
    pump();
  };

  host.frameDrawn = function (screen) {
    if (!lunetta.frames) lunetta.firstFrameAt = performance.now();
    lunetta.screen = screen;
    lunetta.frames += 1;
  };

  // ---- web pages -----------------------------------------------------------------

  // market: addresses name the store app's pages; the browser gets the
  // store's web pages instead. Only http and https leave the game.
  host.browserUrl = function (url) {
    const m = /^market:\/\/(details|search)\?(.*)$/.exec(url);
    if (m) {
      const path = m[1] === 'details' ? 'apps/details' : 'search';
      return 'https://play.google.com/store/' + path + '?' + m[2];
    }
    try {
      const u = new URL(url);
      return u.protocol === 'http:' || u.protocol === 'https:' ? u.href : null;
    } catch (e) {
      return null;
    }
  };

  host.openURL = function (url) {
    const page = host.browserUrl(url);
    if (!page) {
      console.info('lunetta: not opened: ' + url);
      return;
    }
    window.open(page, '_blank', 'noopener');
  };

  // ---- sound ---------------------------------------------------------------------

  const audio = {
    context: null,
    buffers: new Map(),   // path -> promise of an AudioBuffer (null: undecodable)
    effects: new Map(),   // id -> voice
    music: null,          // voice
    gain: null,
  };

  function audioContext() {
    if (!audio.context) {
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return null;
      audio.context = new Context();
    }
    return audio.context;
  }

  // Browsers start sound only after the player touched the page.
  function wake() {
    const c = audioContext();
    if (c && c.state === 'suspended') c.resume();
  }
  ['pointerdown', 'touchstart', 'keydown'].forEach(function (type) {
    window.addEventListener(type, wake, { capture: true, passive: true });
  });

  // Each file is decoded once, whoever asks first.
  function decoded(path) {
    let p = audio.buffers.get(path);
    if (!p) {
      const c = audioContext();
      let bytes = null;
      try { bytes = fs().readFile(path); } catch (e) { /* read below as undecodable */ }
      p = !c || !bytes ? Promise.resolve(null)
        : c.decodeAudioData(bytes.slice().buffer).catch(function () {
          console.info('lunetta: cannot decode ' + path);
          return null;
        });
      audio.buffers.set(path, p);
    }
    return p;
  }

  // A voice: one sound that can pause (remembering where) and resume.
  function Voice(path, loop, onEnd) {
    this.path = path;
    this.loop = loop;
    this.paused = false;
    this.ended = false;
    this.source = null;
    this.buffer = null;
    this.offset = 0;       // seconds into the buffer where it last stopped
    this.startedAt = 0;
    this.onEnd = onEnd;
    const self = this;
    decoded(path).then(function (buffer) {
      if (self.ended) return;
      if (!buffer) { self.finish(); return; }
      self.buffer = buffer;
      if (!self.paused) self.start();
    });
  }
  Voice.prototype.start = function () {
    const c = audioContext();
    const s = c.createBufferSource();
    s.buffer = this.buffer;
    s.loop = this.loop;
    s.connect(c.destination);
    const self = this;
    s.onended = function () { if (self.source === s && !self.paused) self.finish(); };
    this.startedAt = c.currentTime - this.offset;
    s.start(0, this.offset % this.buffer.duration);
    this.source = s;
  };
  Voice.prototype.halt = function () {
    if (!this.source) return;
    const s = this.source;
    this.source = null;
    try { s.stop(); } catch (e) { /* not started */ }
  };
  Voice.prototype.pause = function () {
    if (this.paused || this.ended) return;
    this.paused = true;
    if (this.source) {
      this.offset = audioContext().currentTime - this.startedAt;
      this.halt();
    }
  };
  Voice.prototype.resume = function () {
    if (!this.paused || this.ended) return;
    this.paused = false;
    if (this.buffer) this.start();
  };
  Voice.prototype.finish = function () {
    if (this.ended) return;
    this.ended = true;
    this.halt();
    if (this.onEnd) this.onEnd();
  };

  function showMusic() {
    const m = audio.music;
    const path = m ? m.path.replace(/^\/assets\//, '') : '';
    lunetta.music = { path: path, playing: !!m && !m.ended && !m.paused };
  }

  host.audioAvailable = function () { return !!audioContext(); };
  host.playEffect = function (id, path, loop) {
    audio.effects.set(id, new Voice(path, loop, function () { audio.effects.delete(id); }));
  };
  host.stopEffect = function (id) { const v = audio.effects.get(id); if (v) v.finish(); };
  host.pauseEffect = function (id) { const v = audio.effects.get(id); if (v) v.pause(); };
  host.resumeEffect = function (id) { const v = audio.effects.get(id); if (v) v.resume(); };
  host.effectSounding = function (id) { return audio.effects.has(id); };
  host.playMusic = function (path, loop) {
    if (audio.music) audio.music.finish();
    audio.music = new Voice(path, loop, showMusic);
    showMusic();
  };
  host.stopMusic = function () { if (audio.music) audio.music.finish(); showMusic(); };
  host.pauseMusic = function () { if (audio.music) audio.music.pause(); showMusic(); };
  host.resumeMusic = function () { if (audio.music) audio.music.resume(); showMusic(); };
  host.musicSounding = function () { return !!audio.music && !audio.music.ended; };
  host.silenceAll = function () {
    audio.effects.forEach(function (v) { v.finish(); });
    audio.effects.clear();
    if (audio.music) audio.music.finish();
    showMusic();
  };

  // ---- scripts and shots ---------------------------------------------------------

  let playing = null;  // {resolve, reject} of the script that plays

  lunetta.play = function (text) {
    return new Promise(function (resolve, reject) {
      const M = module();
      if (!M || !M.calledRun) { reject(new Error('the game has not started')); return; }
      if (playing) { reject(new Error('a script is already playing')); return; }
      playing = { resolve: resolve, reject: reject };
      const why = M.ccall('lunetta_play', 'string', ['string'], [String(text)]);
      if (why) {
        playing = null;
        reject(new Error(why));
      }
    });
  };

  host.scriptEnded = function (line, why) {
    const p = playing;
    playing = null;
    if (!p) return;
    if (line > 0) p.reject(new Error('line ' + line + ': ' + why));
    else p.resolve();
  };

  function base64(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000)
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  }

  host.output = function (name, bytes) {
    if (/\.png$/i.test(name)) lunetta.shots[name] = 'data:image/png;base64,' + base64(bytes);
    else lunetta.outputs[name] = new TextDecoder().decode(bytes);
  };

  // ---- assets: packages written under /assets -------------------------------------

  // packages.json (tools/web/pack-assets) lists them in the order a player
  // meets their screens; the first holds what the consent card and the title
  // need. The game starts once it is in; the others follow one by one.
  const kAssetFolder = '/assets';
  lunetta.packages = { loaded: 0, total: 0 };
  const madeFolders = new Set();

  function writeFiles(pack, bytes) {
    for (const f of pack.files) {
      const parts = f.path.split('/');
      if (parts.some(function (p) { return p === '' || p === '.' || p === '..'; })) {
        console.warn('lunetta: package ' + pack.name + ': path refused: ' + f.path);
        continue;
      }
      let dir = kAssetFolder;
      for (let k = 0; k < parts.length - 1; ++k) {
        dir += '/' + parts[k];
        if (madeFolders.has(dir)) continue;
        try { fs().mkdir(dir); } catch (e) { /* there already */ }
        madeFolders.add(dir);
      }
      fs().writeFile(kAssetFolder + '/' + f.path, bytes.subarray(f.offset, f.offset + f.size));
    }
    lunetta.packages.loaded += 1;
  }

  function fetchBytes(url, onBytes) {
    return fetch(url).then(function (r) {
      if (!r.ok) throw new Error(url + ': HTTP ' + r.status);
      if (!r.body || !onBytes) return r.arrayBuffer().then(function (b) { return new Uint8Array(b); });
      const reader = r.body.getReader();
      const chunks = [];
      let got = 0;
      function next() {
        return reader.read().then(function (step) {
          if (step.done) {
            const all = new Uint8Array(got);
            let at = 0;
            for (const c of chunks) { all.set(c, at); at += c.length; }
            return all;
          }
          chunks.push(step.value);
          got += step.value.length;
          onBytes(got);
          return next();
        });
      }
      return next();
    });
  }

  function fetchPackage(pack, onBytes, tries) {
    return fetchBytes('assets/' + pack.url, onBytes).catch(function (e) {
      if (tries <= 1) throw e;
      return new Promise(function (r) { setTimeout(r, 1000); }).then(function () {
        return fetchPackage(pack, onBytes, tries - 1);
      });
    });
  }

  // Starts downloading the first package at once, beside the game's code;
  // `progress` gets 0..1 on the way. The promise holds its bytes.
  host.fetchAssets = function (progress) {
    return fetch('assets/packages.json').then(function (r) {
      if (!r.ok) throw new Error('assets/packages.json: HTTP ' + r.status);
      return r.json();
    }).then(function (index) {
      const packs = index.packages || [];
      lunetta.packages.total = packs.length;
      if (!packs.length) throw new Error('no asset packages');
      const first = packs[0];
      host.rest = packs.slice(1);
      return fetchPackage(first, function (got) {
        progress(first.bytes ? Math.min(1, got / first.bytes) : 1);
      }, 3).then(function (bytes) { return { pack: first, bytes: bytes }; });
    });
  };

  // Once the file system is there (before the game starts).
  host.installFirst = function (fetched) {
    try { fs().mkdir(kAssetFolder); } catch (e) { /* there already */ }
    writeFiles(fetched.pack, fetched.bytes);
  };

  // The other packages, in order, in the background.
  host.loadRest = function () {
    const rest = host.rest || [];
    return rest.reduce(function (chain, pack) {
      return chain.then(function () { return fetchPackage(pack, null, 5); }).then(function (bytes) {
        writeFiles(pack, bytes);
      });
    }, Promise.resolve()).catch(function (e) {
      console.warn('lunetta: assets: ' + e);
    });
  };

  // ---- the canvas: size, input, visibility, context ------------------------------

  let canvas = null;
  let fixed = null;          // {width, height} a script asked for
  let started = false;       // the game runs and takes what is handed over
  let loseExt = null;        // WEBGL_lose_context, taken while the context is there
  let restoreAfterLoss = false;

  // The game's 3 : 4, as large as the window allows, centred; the drawing
  // buffer has the device's pixels (or exactly what a script asked for).
  function layout() {
    if (!canvas) return;
    const vw = window.innerWidth, vh = window.innerHeight;
    const aspect = fixed ? fixed.width / fixed.height : 3 / 4;
    const cssW = Math.max(1, Math.min(vw, vh * aspect)), cssH = cssW / aspect;
    canvas.style.width = cssW + 'px';
    canvas.style.height = cssH + 'px';
    const dpr = window.devicePixelRatio || 1;
    const w = fixed ? fixed.width : Math.max(1, Math.round(cssW * dpr));
    const h = fixed ? fixed.height : Math.max(1, Math.round(cssH * dpr));
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
      if (started && !fixed) module()._lunetta_resize(w, h);
    }
  }

  host.fixSurface = function (width, height) {
    fixed = { width: width, height: height };
    layout();
  };

  host.loseContext = function () {
    if (!loseExt) { console.warn('lunetta: no WEBGL_lose_context'); return; }
    restoreAfterLoss = true;
    loseExt.loseContext();
  };

  const kBegan = 0, kMoved = 1, kEnded = 2, kCancelled = 3;
  const fingers = new Map();  // Touch.identifier -> the game's id (1 up)
  let mouseHeld = false;

  function send(phase, id, e) {
    if (!started) return;
    const r = canvas.getBoundingClientRect();
    const x = (e.clientX - r.left) * canvas.width / r.width;
    const y = (e.clientY - r.top) * canvas.height / r.height;
    module()._lunetta_touch(phase, id, x, y);
  }

  function freeId() {
    const used = new Set(fingers.values());
    let id = 1;
    while (used.has(id)) ++id;
    return id;
  }

  function cancelHeld() {
    if (mouseHeld) {
      mouseHeld = false;
      module()._lunetta_touch(kCancelled, 0, 0, 0);
    }
    fingers.forEach(function (id) { module()._lunetta_touch(kCancelled, id, 0, 0); });
    fingers.clear();
  }

  function onTouches(phase) {
    return function (e) {
      e.preventDefault();  // no scrolling, zooming or made-up mouse events
      for (const t of e.changedTouches) {
        let id = fingers.get(t.identifier);
        if (phase === kBegan) {
          if (id !== undefined) continue;
          id = freeId();
          fingers.set(t.identifier, id);
        } else if (id === undefined) {
          continue;
        }
        send(phase, id, t);
        if (phase === kEnded || phase === kCancelled) fingers.delete(t.identifier);
      }
    };
  }

  host.attach = function (c) {
    canvas = c;
    layout();
    const gl = canvas.getContext('webgl');
    loseExt = gl && gl.getExtension('WEBGL_lose_context');
    window.addEventListener('resize', layout);
    canvas.addEventListener('mousedown', function (e) {
      if (e.button !== 0) return;
      e.preventDefault();
      mouseHeld = true;
      send(kBegan, 0, e);
    });
    window.addEventListener('mousemove', function (e) { if (mouseHeld) send(kMoved, 0, e); });
    window.addEventListener('mouseup', function (e) {
      if (e.button !== 0 || !mouseHeld) return;
      mouseHeld = false;
      send(kEnded, 0, e);
    });
    const opts = { passive: false };
    canvas.addEventListener('touchstart', onTouches(kBegan), opts);
    canvas.addEventListener('touchmove', onTouches(kMoved), opts);
    canvas.addEventListener('touchend', onTouches(kEnded), opts);
    canvas.addEventListener('touchcancel', onTouches(kCancelled), opts);
    canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });
    document.addEventListener('gesturestart', function (e) { e.preventDefault(); });
    window.addEventListener('keydown', function (e) {
      if (e.key !== 'Escape' && e.key !== 'Backspace') return;
      e.preventDefault();
      if (!e.repeat && started) module()._lunetta_back();
    });
    document.addEventListener('visibilitychange', function () {
      if (!started) return;
      if (document.hidden) {
        cancelHeld();
        module()._lunetta_visible(0);
      } else {
        module()._lunetta_visible(1);
      }
    });
    canvas.addEventListener('webglcontextlost', function (e) {
      e.preventDefault();  // without this the browser never gives it back
      cancelHeld();
      module()._lunetta_context_lost();
      if (restoreAfterLoss) {
        restoreAfterLoss = false;
        setTimeout(function () { loseExt.restoreContext(); }, 0);
      }
    });
    canvas.addEventListener('webglcontextrestored', function () {
      module()._lunetta_context_restored();
    });
  };

  const kPhases = ['began', 'moved', 'ended', 'cancelled'];
  host.touched = function (phase, id, x, y) {
    lunetta.touches.push({ phase: kPhases[phase], id: id, x: x, y: y });
  };

  lunetta.where = function (image, n) {
    const M = module();
    if (!started) return null;
    const at = M.ccall('lunetta_where', 'string', ['string', 'number'], [String(image), n || 1]);
    if (!at) return null;
    const xy = at.split(' ').map(Number);
    const r = canvas.getBoundingClientRect();
    return { x: r.left + xy[0] * r.width / canvas.width, y: r.top + xy[1] * r.height / canvas.height };
  };

  host.started = function () {
    started = true;
    layout();
  };

  host.ended = function () {
    lunetta.ended = true;
    if (typeof host.onEnded === 'function') host.onEnded();
  };
})();
