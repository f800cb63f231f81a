// The browser side of the web platform: canvas drawing, pictures decoded by
// the browser, Web Audio, pointer and page events, persistent storage, fetch
// and the page's own services. The C++ side (src/platform/web) calls these
// functions on the frame thread; nothing here calls back into C++ except
// the frame loop, which runs one game frame an animation frame, and the
// page's visibility change, which pumps one frame so the game hears it
// even while the browser has stopped sending animation frames.

var KelWebLibrary = {
  $KelWeb: {
    canvas: null,
    ctx: null,
    scratch: null,
    pictures: [],       // id -> {img, w, h, state: 0 loading, 1 ready, -1 failed}
    pictureIds: {},     // asset path -> id
    arrived: false,     // a picture finished decoding since the last ask
    fontFamily: 'KelGothic, IPAGothic, sans-serif',
    events: [],
    fitPage: false,
    audio: null,
    resuming: false,    // a gesture asked the suspended sound to start
    // Sounds by asset file: {buf, state, wants}; state 0 waiting for its
    // bytes, 1 decoding, 2 ready, -1 unreadable, -2 missing. `wants` holds
    // the times plays were asked for before the clip was ready.
    sounds: {},
    soundsArriving: false,  // the page is still fetching the sound files
    paused: false,
    faults: {},         // message -> times seen, so a fault repeating each frame is logged once
    requests: {},
    nextRequest: 1,
    lastShare: '',

    str: function(ptr) { return ptr ? UTF8ToString(ptr) : ''; },
    // A fault of the page's drawing or frame: logged the first time it is
    // seen, and the game goes on with the next frame.
    fault: function(where, e) {
      var text = where + ': ' + (e && e.message || e);
      var seen = KelWeb.faults[text] = (KelWeb.faults[text] || 0) + 1;
      if (seen == 1) console.error('kelvarro: ' + text + (e && e.stack ? '\n' + e.stack : ''));
    },
    // A fresh C string the caller frees.
    cstr: function(s) {
      var n = lengthBytesUTF8(s) + 1;
      var p = _malloc(n);
      stringToUTF8(s, p, n);
      return p;
    },
    rgba: function(r, g, b, a) {
      return 'rgba(' + Math.round(r * 255) + ',' + Math.round(g * 255) + ',' + Math.round(b * 255) + ',' + a + ')';
    },
    // The natural size of a picture as the desktop's decoder reads it: the
    // SVG root's width and height, else its view box.
    svgSize: function(text) {
      var m = /<svg\b[^>]*>/.exec(text);
      if (!m) return null;
      var tag = m[0];
      var num = function(name) {
        var r = new RegExp('\\s' + name + '\\s*=\\s*["\']\\s*([0-9.]+)\\s*(px)?\\s*["\']').exec(tag);
        return r ? parseFloat(r[1]) : 0;
      };
      var w = num('width'), h = num('height');
      if (!(w > 0 && h > 0)) {
        var vb = /viewBox\s*=\s*["']([^"']+)["']/.exec(tag);
        if (vb) {
          var p = vb[1].trim().split(/[\s,]+/).map(parseFloat);
          if (p.length == 4) { w = p[2]; h = p[3]; }
        }
      }
      return w > 0 && h > 0 ? {w: w, h: h} : null;
    },
    openPicture: function(path, bytes) {
      var id = KelWeb.pictureIds[path];
      if (id !== undefined) return id;
      id = KelWeb.pictures.length;
      KelWeb.pictureIds[path] = id;
      var svg = /\.svg$/i.test(path);
      var pic = {img: null, w: 0, h: 0, state: 0};
      KelWeb.pictures.push(pic);
      if (svg) {
        var size = KelWeb.svgSize(new TextDecoder().decode(bytes));
        if (!size) { pic.state = -1; return id; }
        pic.w = size.w; pic.h = size.h;
      }
      var blob = new Blob([bytes], {type: svg ? 'image/svg+xml' : 'image/png'});
      var url = URL.createObjectURL(blob);
      var img = new Image();
      pic.img = img;
      pic.done = new Promise(function(resolve) {
        img.onload = function() {
          if (!svg) { pic.w = img.naturalWidth; pic.h = img.naturalHeight; }
          pic.state = 1;
          KelWeb.arrived = true;
          KelWeb.wake();
          URL.revokeObjectURL(url);
          resolve();
        };
        img.onerror = function() { pic.state = -1; URL.revokeObjectURL(url); resolve(); };
      });
      img.src = url;
      return id;
    },
    // Tints by multiplying the colour in, as the desktop's colour mod does,
    // on a scratch canvas so the picture's own transparency is kept.
    tinted: function(img, w, h, r, g, b) {
      var s = KelWeb.scratch;
      if (!s) s = KelWeb.scratch = document.createElement('canvas');
      if (s.width < w) s.width = w;
      if (s.height < h) s.height = h;
      var c = s.getContext('2d');
      c.globalCompositeOperation = 'source-over';
      c.clearRect(0, 0, w, h);
      c.drawImage(img, 0, 0, w, h);
      c.globalCompositeOperation = 'multiply';
      c.fillStyle = KelWeb.rgba(r, g, b, 1);
      c.fillRect(0, 0, w, h);
      c.globalCompositeOperation = 'destination-in';
      c.drawImage(img, 0, 0, w, h);
      c.globalCompositeOperation = 'source-over';
      return s;
    },
    // Rasterised pictures are let go least recently drawn first past a
    // budget; the ones on screen this frame are kept, and so is `keep`, the
    // one about to be drawn, even when it alone is over the budget.
    frame: 0,
    cachedBytes: 0,
    cacheBudget: 96 * 1024 * 1024,
    trimCaches: function(keep) {
      while (KelWeb.cachedBytes > KelWeb.cacheBudget) {
        var oldest = null;
        KelWeb.pictures.forEach(function(p) {
          if (p && p !== keep && p.cache && p.lastUsed < KelWeb.frame && (!oldest || p.lastUsed < oldest.lastUsed)) oldest = p;
        });
        if (!oldest) return;
        KelWeb.cachedBytes -= oldest.cacheBytes;
        oldest.cache = null;
        oldest.cacheKey = null;
        oldest.cacheBytes = 0;
      }
    },
    push: function(kind, x, y) {
      KelWeb.events.push([kind, x, y]);
      KelWeb.wake();
    },
    // Screen pixels of the canvas for a pointer event.
    toCanvas: function(e) {
      var c = KelWeb.canvas, r = c.getBoundingClientRect();
      return [(e.clientX - r.left) * c.width / (r.width || 1), (e.clientY - r.top) * c.height / (r.height || 1)];
    },
    // The canvas has a pixel for each of the screen's: the page's size times
    // its pixel ratio, so a phone's sharp screen gets sharp pictures.
    fit: function() {
      var c = KelWeb.canvas, ratio = window.devicePixelRatio || 1;
      var w = Math.max(1, Math.floor(window.innerWidth * ratio)), h = Math.max(1, Math.floor(window.innerHeight * ratio));
      if (c.width != w || c.height != h) {
        c.width = w;
        c.height = h;
        KelWeb.push(7, w, h);
      }
    },
    audioContext: function() {
      if (!KelWeb.audio) {
        var AC = window.AudioContext || window.webkitAudioContext;
        if (!AC) return null;
        try { KelWeb.audio = new AC(); } catch (e) { return null; }
        KelWeb.restSoon();
      }
      return KelWeb.audio;
    },
    // A running context renders silence on its own thread, a core's 1 % on
    // a still page: a few seconds after the last clip ends it is suspended,
    // and the next clip resumes it. Resting is not a pause the game sees.
    sounding: 0,
    resting: false,
    restTimer: 0,
    restSoon: function() {
      clearTimeout(KelWeb.restTimer);
      KelWeb.restTimer = setTimeout(function() {
        var a = KelWeb.audio;
        if (!a || KelWeb.sounding > 0 || KelWeb.paused || KelWeb.resuming || a.state != 'running') return;
        KelWeb.resting = true;
        a.suspend();
      }, 3000);
    },
    unrest: function() {
      var a = KelWeb.audio;
      if (!KelWeb.resting || !a) return;
      clearTimeout(KelWeb.restTimer);
      var done = function() { KelWeb.resting = false; };
      a.resume().then(done, done);
    },
    // Browsers start sound only in a gesture: each press and release asks.
    wakeSound: function() {
      var a = KelWeb.audioContext();
      if (!a || a.state != 'suspended' || KelWeb.paused || KelWeb.resting) return;
      KelWeb.resuming = true;
      var done = function() { KelWeb.resuming = false; KelWeb.restSoon(); };
      a.resume().then(done, done);
    },
    // Starts a decoded clip now. A context that a gesture is waking starts
    // it a moment later; one that no gesture woke yet, or that is paused,
    // drops it: a sound whose moment has passed is not played late.
    startSound: function(buf) {
      var a = KelWeb.audio;
      if (!a || KelWeb.paused || !(a.state == 'running' || KelWeb.resuming || KelWeb.resting)) return;
      KelWeb.unrest();
      var src = a.createBufferSource();
      src.buffer = buf;
      src.connect(a.destination);
      ++KelWeb.sounding;
      clearTimeout(KelWeb.restTimer);
      src.onended = function() { if (--KelWeb.sounding == 0) KelWeb.restSoon(); };
      src.start();
    },
    // Plays asked for while a clip was still on its way play once it is
    // ready, unless they waited so long that they belong to another moment.
    soundReady: function(s) {
      var now = performance.now(), wants = s.wants;
      s.wants = [];
      wants.forEach(function(t) { if (now - t < 5000) KelWeb.startSound(s.buf); });
    },
    decodeSound: function(s, bytes) {
      var a = KelWeb.audioContext();
      if (!a) { s.state = -1; s.wants = []; return; }
      s.state = 1;
      var copy = bytes.slice().buffer;
      a.decodeAudioData(copy, function(buf) {
        s.buf = buf;
        s.state = 2;
        KelWeb.soundReady(s);
      }, function() { s.state = -1; s.wants = []; });
    },
    // The page hands over a sound file it fetched: kept beside the other
    // assets and decoded at once, before any tap can ask for it.
    soundArrived: function(file, bytes) {
      var path = '/assets/' + file, dir = path.substring(0, path.lastIndexOf('/'));
      try { FS.mkdirTree(dir); } catch (e) {}
      FS.writeFile(path, bytes);
      var s = KelWeb.sounds[file];
      if (!s || s.state == 0 || s.state == -2) {
        s = KelWeb.sounds[file] = {buf: null, state: 0, wants: s ? s.wants : []};
        KelWeb.decodeSound(s, bytes);
      }
    },
    // Every sound file has arrived or failed: a clip still waiting is missing.
    soundsDone: function() {
      KelWeb.soundsArriving = false;
      Object.keys(KelWeb.sounds).forEach(function(f) {
        var s = KelWeb.sounds[f];
        if (s.state == 0) { s.state = -2; s.wants = []; }
      });
    },
    // The storage key of this page: the page's folder is part of it, so two
    // copies of the game on one host keep two saves.
    pageFolder: function() {
      var p = window.location.pathname;
      return p.substring(0, p.lastIndexOf('/') + 1) || '/';
    },
    storageKey: function(key) {
      if (!KelWeb.migrated) KelWeb.migrateStorage();
      return key.replace(/^kelvarro:/, 'kelvarro:' + KelWeb.pageFolder() + ':');
    },
    // Saves written before the key held the page's folder move, once, to
    // the first page that runs; the old records stay as they were, so an
    // older build still finds its own.
    migrated: false,
    migrateStorage: function() {
      KelWeb.migrated = true;
      try {
        var ls = window.localStorage;
        if (ls.getItem('kelvarro:moved') !== null) return;
        var folder = KelWeb.pageFolder(), old = [];
        for (var i = 0; i < ls.length; ++i) {
          var k = ls.key(i);
          if (/^kelvarro:(save|data):/.test(k)) old.push(k);
        }
        old.forEach(function(k) {
          var moved = k.replace(/^kelvarro:/, 'kelvarro:' + folder + ':');
          if (ls.getItem(moved) === null) ls.setItem(moved, ls.getItem(k));
        });
        ls.setItem('kelvarro:moved', folder);
      } catch (e) {
        console.warn('kelvarro: the saves of an earlier page could not be moved: ' + e);
      }
    },
    // Runs the game's frames on the browser's animation frames. Each frame
    // is its own try: a fault is logged and the next frame still comes.
    // A still view sleeps (the game asks, kel_frames_sleep): no animation
    // frame is asked for until input, a decoded picture or the game's own
    // alarm wakes it, so a still page costs what an idle one does.
    looping: false,
    shown: false,
    asleep: false,
    framePending: false,
    sleepTimer: 0,
    nextFrame: function() {
      if (KelWeb.framePending) return;
      KelWeb.framePending = true;
      requestAnimationFrame(KelWeb.frameLoop);
    },
    wake: function() {
      if (!KelWeb.asleep) return;
      KelWeb.asleep = false;
      clearTimeout(KelWeb.sleepTimer);
      if (KelWeb.looping) KelWeb.nextFrame();
    },
    frameLoop: function() {
      KelWeb.framePending = false;
      if (!KelWeb.looping) return;
      if (ABORT) { KelWeb.looping = false; return; }
      try {
        Module['_kel_web_frame']();
      } catch (e) {
        KelWeb.asleep = false;
        KelWeb.fault('frame', e);
      }
      if (!KelWeb.asleep) KelWeb.nextFrame();
      // The page's cover comes off once a whole frame is on the canvas.
      if (!KelWeb.shown && KelWeb.frame > 0 && KelWeb.pictures.every(function(p) { return !p || p.state != 0; })) {
        KelWeb.shown = true;
        if (Module['onFirstFrame']) Module['onFirstFrame']();
      }
    },
    // Opens every picture under root/dir and resolves once all are decoded.
    preloadPictures: function(root, dir) {
      var waits = [];
      FS.readdir(root + '/' + dir).forEach(function(name) {
        if (name == '.' || name == '..') return;
        var id = KelWeb.openPicture(dir + '/' + name, FS.readFile(root + '/' + dir + '/' + name));
        var p = KelWeb.pictures[id];
        if (p && p.done) waits.push(p.done);
      });
      return Promise.all(waits);
    },
    // Event kinds as the engine numbers them.
    kinds: {down: 0, up: 1, move: 2, quit: 3, back: 4, background: 5, foreground: 6, resized: 7},
  },

  $KelWeb__deps: ['$FS'],
  $KelWeb__postset: "Module['KelWeb'] = KelWeb;",
  kel_canvas_open__deps: ['$KelWeb'],
  kel_canvas_open: function(w, h, fitPage) {
    var c = document.getElementById('kelvarro');
    if (!c) {
      c = document.createElement('canvas');
      c.id = 'kelvarro';
      document.body.appendChild(c);
    }
    KelWeb.canvas = c;
    KelWeb.ctx = c.getContext('2d');
    KelWeb.fitPage = !!fitPage;
    KelWeb.events = [];
    if (fitPage) {
      KelWeb.fit();
      KelWeb.events = [];
    } else {
      c.width = w;
      c.height = h;
    }
    if (!KelWeb.listening) {
      KelWeb.listening = true;
      var K = KelWeb.kinds;
      c.style.touchAction = 'none';
      c.addEventListener('pointerdown', function(e) {
        if (e.button !== undefined && e.button > 0) return;
        var p = KelWeb.toCanvas(e);
        try { c.setPointerCapture(e.pointerId); } catch (x) {}
        KelWeb.push(K.down, p[0], p[1]);
        KelWeb.wakeSound();
        e.preventDefault();
      });
      c.addEventListener('pointerup', function(e) {
        var p = KelWeb.toCanvas(e);
        KelWeb.push(K.up, p[0], p[1]);
        // A finger's tap counts as a gesture only once it is lifted.
        KelWeb.wakeSound();
        e.preventDefault();
      });
      c.addEventListener('pointermove', function(e) {
        if (!e.buttons) return;
        var p = KelWeb.toCanvas(e);
        KelWeb.push(K.move, p[0], p[1]);
      });
      c.addEventListener('contextmenu', function(e) { e.preventDefault(); });
      window.addEventListener('resize', function() { if (KelWeb.fitPage) KelWeb.fit(); });
      // A zoom or a move to another screen changes the ratio without a resize.
      var watchRatio = function() {
        var q = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
        var changed = function() {
          if (KelWeb.fitPage) KelWeb.fit();
          watchRatio();
        };
        if (q.addEventListener) q.addEventListener('change', changed, {once: true});
      };
      watchRatio();
      document.addEventListener('visibilitychange', function() {
        KelWeb.push(document.visibilityState == 'hidden' ? K.background : K.foreground, 0, 0);
        // A hidden page gets no animation frames: hand the change over now.
        try {
          if (Module['_kel_web_pump'] && !ABORT) Module['_kel_web_pump']();
        } catch (e) { KelWeb.fault('pump', e); }
      });
    }
  },
  kel_canvas_width__deps: ['$KelWeb'],
  kel_canvas_width: function() { return KelWeb.canvas ? KelWeb.canvas.width : 0; },
  kel_canvas_height__deps: ['$KelWeb'],
  kel_canvas_height: function() { return KelWeb.canvas ? KelWeb.canvas.height : 0; },

  kel_begin__deps: ['$KelWeb'],
  kel_begin: function(r, g, b, a) {
    ++KelWeb.frame;
    try {
    var x = KelWeb.ctx;
    x.setTransform(1, 0, 0, 1, 0, 0);
    x.globalAlpha = 1;
    x.globalCompositeOperation = 'source-over';
    x.imageSmoothingEnabled = true;
    x.imageSmoothingQuality = 'high';
    x.fillStyle = KelWeb.rgba(r, g, b, 1);
    x.fillRect(0, 0, KelWeb.canvas.width, KelWeb.canvas.height);
    } catch (e) { KelWeb.fault('begin', e); }
  },

  kel_picture_open__deps: ['$KelWeb'],
  kel_picture_open: function(path, bytes, len) {
    return KelWeb.openPicture(KelWeb.str(path), HEAPU8.slice(bytes, bytes + len));
  },
  kel_picture_state__deps: ['$KelWeb'],
  kel_picture_state: function(id) { var p = KelWeb.pictures[id]; return p ? p.state : -1; },
  kel_picture_size__deps: ['$KelWeb'],
  kel_picture_size: function(id, w, h) {
    var p = KelWeb.pictures[id];
    if (!p || p.state < 0 || !(p.w > 0)) return 0;
    HEAPF32[w >> 2] = p.w;
    HEAPF32[h >> 2] = p.h;
    return 1;
  },
  kel_picture_forget__deps: ['$KelWeb'],
  kel_picture_forget: function(path) {
    var s = KelWeb.str(path), id = KelWeb.pictureIds[s];
    if (id === undefined) return;
    var p = KelWeb.pictures[id];
    if (p) {
      p.img = null;
      p.state = -1;
      if (p.cache) KelWeb.cachedBytes -= p.cacheBytes;
      p.cache = null;
    }
    KelWeb.pictures[id] = null;
    delete KelWeb.pictureIds[s];
  },
  kel_picture_set_size__deps: ['$KelWeb'],
  kel_picture_set_size: function(id, w, h) {
    var p = KelWeb.pictures[id];
    if (p) { p.w = w; p.h = h; }
  },
  kel_pictures_arrived__deps: ['$KelWeb'],
  kel_pictures_arrived: function() { var a = KelWeb.arrived; KelWeb.arrived = false; return a ? 1 : 0; },

  kel_draw_picture__deps: ['$KelWeb'],
  kel_draw_picture: function(id, x, y, w, h, r, g, b, a, flipX, flipY) {
    var p = KelWeb.pictures[id];
    if (!p || p.state != 1) return;
    var saved = false;
    try {
    // The picture is rasterised once at the size and tint it is shown at,
    // so a frame copies pixels instead of drawing the vector art again.
    var iw = Math.max(1, Math.round(w)), ih = Math.max(1, Math.round(h));
    var white = r >= 0.999 && g >= 0.999 && b >= 0.999;
    var key = iw + 'x' + ih + (white ? '' : '|' + r.toFixed(3) + ',' + g.toFixed(3) + ',' + b.toFixed(3));
    if (!p.cache || p.cacheKey !== key) {
      var c2 = p.cache || document.createElement('canvas');
      c2.width = iw;
      c2.height = ih;
      var x2 = c2.getContext('2d');
      x2.imageSmoothingQuality = 'high';
      x2.clearRect(0, 0, iw, ih);
      if (white) x2.drawImage(p.img, 0, 0, iw, ih);
      else x2.drawImage(KelWeb.tinted(p.img, iw, ih, r, g, b), 0, 0, iw, ih, 0, 0, iw, ih);
      KelWeb.cachedBytes += iw * ih * 4 - (p.cacheBytes || 0);
      p.cache = c2;
      p.cacheKey = key;
      p.cacheBytes = iw * ih * 4;
      p.lastUsed = KelWeb.frame;
      KelWeb.trimCaches(p);
    }
    p.lastUsed = KelWeb.frame;
    var c = KelWeb.ctx;
    c.save();
    saved = true;
    c.globalAlpha = a;
    c.translate(x + (flipX ? w : 0), y + (flipY ? h : 0));
    c.scale(flipX ? -1 : 1, flipY ? -1 : 1);
    c.drawImage(p.cache, 0, 0, w, h);
    c.restore();
    } catch (e) {
      KelWeb.fault('picture', e);
      if (saved) try { KelWeb.ctx.restore(); } catch (x) {}
    }
  },
  kel_fill_rect__deps: ['$KelWeb'],
  kel_fill_rect: function(x, y, w, h, r, g, b, a) {
    try {
      var c = KelWeb.ctx;
      c.fillStyle = KelWeb.rgba(r, g, b, a);
      c.fillRect(x, y, w, h);
    } catch (e) { KelWeb.fault('rect', e); }
  },
  kel_draw_ring__deps: ['$KelWeb'],
  kel_draw_ring: function(cx, cy, radius, thickness, r, g, b, a) {
    try {
    var c = KelWeb.ctx;
    c.beginPath();
    c.fillStyle = KelWeb.rgba(r, g, b, a);
    c.arc(cx, cy, radius, 0, 2 * Math.PI, false);
    var inner = Math.max(0, radius - thickness);
    if (inner > 0) {
      c.moveTo(cx + inner, cy);
      c.arc(cx, cy, inner, 0, 2 * Math.PI, true);
    }
    c.fill('evenodd');
    } catch (e) { KelWeb.fault('ring', e); }
  },

  // English in the Latin face, Japanese (and any glyph it lacks) in the Japanese one.
  kel_use_latin_face__deps: ['$KelWeb'],
  kel_use_latin_face: function(on) {
    KelWeb.fontFamily = on ? 'KelSans, KelGothic, IPAGothic, sans-serif' : 'KelGothic, IPAGothic, sans-serif';
  },
  kel_text_width__deps: ['$KelWeb'],
  kel_text_width: function(text, px) {
    var c = KelWeb.ctx;
    c.font = px + 'px ' + KelWeb.fontFamily;
    return c.measureText(KelWeb.str(text)).width;
  },
  kel_font_metrics__deps: ['$KelWeb'],
  kel_font_metrics: function(px, ascent, height) {
    var c = KelWeb.ctx;
    c.font = px + 'px ' + KelWeb.fontFamily;
    var m = c.measureText('\u3042Hg');
    var asc = m.fontBoundingBoxAscent, desc = m.fontBoundingBoxDescent;
    if (!(asc > 0)) { asc = px * 0.88; desc = px * 0.12; }
    HEAPF32[ascent >> 2] = asc;
    HEAPF32[height >> 2] = asc + desc;
  },
  kel_draw_text_line__deps: ['$KelWeb'],
  kel_draw_text_line: function(text, px, x, baseline, r, g, b, a) {
    try {
      var c = KelWeb.ctx;
      c.font = px + 'px ' + KelWeb.fontFamily;
      c.textBaseline = 'alphabetic';
      c.textAlign = 'left';
      c.fillStyle = KelWeb.rgba(r, g, b, a);
      c.fillText(KelWeb.str(text), x, baseline);
    } catch (e) { KelWeb.fault('text', e); }
  },

  kel_screenshot__deps: ['$KelWeb', '$FS'],
  kel_screenshot: function(file) {
    try {
      var url = KelWeb.canvas.toDataURL('image/png');
      var bin = atob(url.substring(url.indexOf(',') + 1));
      var bytes = new Uint8Array(bin.length);
      for (var i = 0; i < bin.length; ++i) bytes[i] = bin.charCodeAt(i);
      FS.writeFile(KelWeb.str(file), bytes);
      return 1;
    } catch (e) {
      return 0;
    }
  },

  kel_events_take__deps: ['$KelWeb'],
  kel_events_take: function(out, max) {
    var n = Math.min(max, KelWeb.events.length);
    for (var i = 0; i < n; ++i) {
      var e = KelWeb.events[i];
      HEAPF32[(out >> 2) + i * 3] = e[0];
      HEAPF32[(out >> 2) + i * 3 + 1] = e[1];
      HEAPF32[(out >> 2) + i * 3 + 2] = e[2];
    }
    KelWeb.events.splice(0, n);
    return n;
  },
  kel_events_clear__deps: ['$KelWeb'],
  kel_events_clear: function() { KelWeb.events = []; },
  kel_page_hidden: function() { return document.visibilityState == 'hidden' ? 1 : 0; },

  kel_now: function() { return performance.now() / 1000; },

  kel_sound_play__deps: ['$KelWeb', '$FS'],
  kel_sound_play: function(fileName) {
    var file = KelWeb.str(fileName), s = KelWeb.sounds[file];
    if (!s) {
      var bytes = null;
      try { bytes = FS.readFile('/assets/' + file); } catch (e) {}
      if (!bytes && !KelWeb.soundsArriving) return 0;
      s = KelWeb.sounds[file] = {buf: null, state: 0, wants: []};
      if (bytes) KelWeb.decodeSound(s, bytes);
    }
    if (s.state == -2) return 0;
    if (s.state == -1) return -1;
    if (s.state == 2) KelWeb.startSound(s.buf);
    else s.wants.push(performance.now());
    return 1;
  },
  kel_frames_start__deps: ['$KelWeb'],
  kel_frames_start: function() {
    if (KelWeb.looping) return;
    KelWeb.looping = true;
    KelWeb.nextFrame();
  },
  kel_frames_stop__deps: ['$KelWeb'],
  kel_frames_stop: function() {
    KelWeb.looping = false;
    KelWeb.wake();
  },
  kel_frames_sleep__deps: ['$KelWeb'],
  kel_frames_sleep: function(ms) {
    KelWeb.asleep = true;
    clearTimeout(KelWeb.sleepTimer);
    KelWeb.sleepTimer = setTimeout(KelWeb.wake, ms);
  },
  kel_audio_pause__deps: ['$KelWeb'],
  kel_audio_pause: function(paused) {
    KelWeb.paused = !!paused;
    var a = KelWeb.audio;
    if (!a) return;
    if (paused) {
      a.suspend();
    } else {
      KelWeb.resting = false;
      a.resume();
      KelWeb.restSoon();
    }
  },
  kel_audio_paused__deps: ['$KelWeb'],
  kel_audio_paused: function() {
    var a = KelWeb.audio;
    return KelWeb.paused || (a && a.state == 'suspended' && !KelWeb.resting) ? 1 : 0;
  },

  kel_storage_get__deps: ['$KelWeb'],
  kel_storage_get: function(key) {
    try {
      var v = window.localStorage.getItem(KelWeb.storageKey(KelWeb.str(key)));
      return v === null ? 0 : KelWeb.cstr(v);
    } catch (e) {
      return 0;
    }
  },
  kel_storage_set__deps: ['$KelWeb'],
  kel_storage_set: function(key, value) {
    try {
      window.localStorage.setItem(KelWeb.storageKey(KelWeb.str(key)), KelWeb.str(value));
      return 1;
    } catch (e) {
      return 0;
    }
  },
  kel_storage_remove__deps: ['$KelWeb'],
  kel_storage_remove: function(key) {
    try {
      window.localStorage.removeItem(KelWeb.storageKey(KelWeb.str(key)));
      return 1;
    } catch (e) {
      return 0;
    }
  },

  kel_http_start__deps: ['$KelWeb'],
  kel_http_start: function(url, timeoutMs, maxBody) {
    var id = KelWeb.nextRequest++;
    var req = {state: 0, error: '', body: null, ctl: null, timer: 0};
    KelWeb.requests[id] = req;
    var u = KelWeb.str(url);
    var fail = function(state, text) {
      if (req.state != 0) return;
      req.state = state;
      req.error = text;
      clearTimeout(req.timer);
    };
    try {
      req.ctl = new AbortController();
      req.timer = setTimeout(function() {
        fail(2, 'Operation timed out after ' + timeoutMs + ' milliseconds');
        req.ctl.abort();
      }, timeoutMs);
      fetch(u, {signal: req.ctl.signal, redirect: 'follow', credentials: 'omit', cache: 'no-store'})
        .then(function(res) {
          if (req.state != 0) return;
          if (res.url && !/^https:/i.test(res.url)) { fail(2, 'redirected to a non-https address'); return; }
          if (!res.ok) { fail(3, 'HTTP ' + res.status); return; }
          return res.arrayBuffer().then(function(buf) {
            if (req.state != 0) return;
            if (buf.byteLength > maxBody) { fail(2, 'body larger than ' + maxBody + ' bytes'); return; }
            req.body = new Uint8Array(buf);
            req.state = 1;
            clearTimeout(req.timer);
          });
        })
        .catch(function(e) { fail(2, String(e && e.message || e)); });
    } catch (e) {
      fail(2, String(e && e.message || e));
    }
    return id;
  },
  kel_http_state__deps: ['$KelWeb'],
  kel_http_state: function(id) { var r = KelWeb.requests[id]; return r ? r.state : 4; },
  kel_http_error__deps: ['$KelWeb'],
  kel_http_error: function(id) { var r = KelWeb.requests[id]; return KelWeb.cstr(r ? r.error : ''); },
  kel_http_body_size__deps: ['$KelWeb'],
  kel_http_body_size: function(id) { var r = KelWeb.requests[id]; return r && r.body ? r.body.length : 0; },
  kel_http_body_copy__deps: ['$KelWeb'],
  kel_http_body_copy: function(id, out) {
    var r = KelWeb.requests[id];
    if (r && r.body) HEAPU8.set(r.body, out);
  },
  kel_http_cancel__deps: ['$KelWeb'],
  kel_http_cancel: function(id) {
    var r = KelWeb.requests[id];
    if (!r) return;
    if (r.state == 0) {
      r.state = 4;
      clearTimeout(r.timer);
      try { r.ctl.abort(); } catch (e) {}
    }
  },
  kel_http_forget__deps: ['$KelWeb'],
  kel_http_forget: function(id) { delete KelWeb.requests[id]; },

  kel_open_url: function(url) {
    try { window.open(UTF8ToString(url), '_blank', 'noopener'); } catch (e) {}
  },
  kel_share__deps: ['$KelWeb', '$FS'],
  kel_share: function(text, url, image) {
    var t = KelWeb.str(text), u = KelWeb.str(url), path = KelWeb.str(image);
    KelWeb.lastShare = t;
    var file = null;
    try {
      var bytes = path ? FS.readFile(path) : null;
      if (bytes) file = new File([bytes], 'kelvarro.png', {type: 'image/png'});
    } catch (e) {}
    var data = {text: t};
    if (u) data.url = u;
    if (file && navigator.canShare && navigator.canShare({files: [file]})) data.files = [file];
    if (navigator.share) {
      navigator.share(data).catch(function() {});
      return 1;
    }
    // No share sheet: the picture is downloaded, the text goes to the clipboard.
    if (file) {
      var a = document.createElement('a');
      a.href = URL.createObjectURL(file);
      a.download = 'kelvarro.png';
      document.body.appendChild(a);
      a.click();
      setTimeout(function() { URL.revokeObjectURL(a.href); a.remove(); }, 1000);
    }
    try { navigator.clipboard.writeText(u ? t + ' ' + u : t).catch(function() {}); } catch (e) {}
    return 0;
  },
  kel_language__deps: ['$KelWeb'],
  kel_language: function() { return KelWeb.cstr(navigator.language || ''); },
  kel_online: function() { return navigator.onLine === false ? 0 : 1; },
  kel_page_param__deps: ['$KelWeb'],
  kel_page_param: function(name) {
    var v = '';
    try { v = new URLSearchParams(window.location.search).get(KelWeb.str(name)) || ''; } catch (e) {}
    return KelWeb.cstr(v);
  },
  kel_report_exit: function(code) {
    window.kelvarroExit = code;
    if (Module['onGameExit']) Module['onGameExit'](code);
  },
};

autoAddDeps(KelWebLibrary, '$KelWeb');
mergeInto(LibraryManager.library, KelWebLibrary);
