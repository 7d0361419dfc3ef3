// The page's side of the browser backend (app/browser_window.cpp), built into railhop.js
// ahead of the program: the command line from the page's address, the saved-progress folder
// kept in the origin's IndexedDB, the trace lines for whoever drives the page, the state of the
// run, and what a phone offers an app (vibration, a screen kept on, full screen, offline play
// through the service worker). Everything the page offers is on window.railhopPage.
var railhopPage = (function () {
  var saveDir = '/save';
  var dbName = 'railhop-progress';
  var page = {
    trace: [],          // every trace line of the run, as a trace file would hold it
    errors: [],         // every line the program wrote on its error stream
    state: 'loading',   // loading, playing, ended, failed
    exitCode: null,
    saves: { pending: 0, written: 0, failed: 0 },  // writes handed to IndexedDB
    startedAt: null,    // milliseconds from navigation to the first frame
    worldScale: null,   // the share of the canvas's pixels along each side the world is drawn at
    screenAwake: false, // the game wants the screen kept on and the page holds a wake lock for it
  };
  var db = null;
  // Per file of the store: its modification time when last copied, and when the copy was made.
  var copied = {};

  // ?level=1&seed=7&fps → --level 1 --seed 7 --fps; the saved progress lives in /save.
  function argumentsFromAddress() {
    var args = [];
    var hasSaveDir = false;
    new URLSearchParams(location.search).forEach(function (value, key) {
      args.push('--' + key);
      if (value !== '') args.push(value);
      if (key === 'save-dir') hasSaveDir = true;
    });
    if (!hasSaveDir) args.push('--save-dir', saveDir);
    return args;
  }

  function show(text) {
    var status = document.getElementById('status');
    if (status) {
      status.textContent = text;
      status.style.display = text ? 'block' : 'none';
    }
  }

  // The store's own files, the player's settings, and the copies of damaged ones set aside; the
  // -shm index is rebuilt from the log when a store opens, the settings' .new file is a write
  // under way, and other files of the folder are the run's own.
  function isStoreFile(name) {
    if (name.indexOf('settings.json') === 0) return !/\.new$/.test(name);
    return name.indexOf('progress.sqlite3') === 0 && !/-shm$/.test(name);
  }

  // Before the program starts: the folder as it was left, from IndexedDB.
  function loadSaves() {
    FS.mkdir(saveDir);
    addRunDependency('railhop-saves');
    var done = function () { removeRunDependency('railhop-saves'); };
    var request;
    try {
      request = indexedDB.open(dbName, 1);
    } catch (e) {
      err('saved progress: this page may not use IndexedDB (' + e + '); progress lasts until the page closes');
      done();
      return;
    }
    request.onupgradeneeded = function () { request.result.createObjectStore('files'); };
    request.onerror = function () {
      err('saved progress: IndexedDB cannot be opened (' + request.error + '); progress lasts until the page closes');
      done();
    };
    request.onsuccess = function () {
      db = request.result;
      var tx = db.transaction('files', 'readonly');
      var cursor = tx.objectStore('files').openCursor();
      cursor.onsuccess = function () {
        var c = cursor.result;
        if (!c) return;
        var path = saveDir + '/' + c.key;
        FS.writeFile(path, new Uint8Array(c.value));
        copied[c.key] = { mtime: FS.stat(path).mtime.getTime(), at: Infinity };
        c.continue();
      };
      tx.oncomplete = done;
      tx.onerror = function () {
        err('saved progress: IndexedDB cannot be read (' + tx.error + '); the game starts on defaults');
        done();
      };
    };
  }

  // Hands every store file that changed since its last copy to IndexedDB in one transaction,
  // taken now: what the program wrote before this call is in the browser's hands when it returns.
  page.persistSaves = function () {
    if (!db) return;
    var now = Date.now();
    var names = FS.readdir(saveDir).filter(isStoreFile);
    var tx = db.transaction('files', 'readwrite');
    var files = tx.objectStore('files');
    var changes = 0;
    names.forEach(function (name) {
      var path = saveDir + '/' + name;
      var stat = FS.stat(path);
      if (!FS.isFile(stat.mode)) return;
      var mtime = stat.mtime.getTime();
      var last = copied[name];
      // A write in the same millisecond as the last copy leaves the time as it was: copy again.
      if (last && last.mtime === mtime && mtime < last.at) return;
      files.put(FS.readFile(path), name);
      copied[name] = { mtime: mtime, at: now };
      ++changes;
    });
    Object.keys(copied).forEach(function (name) {
      if (names.indexOf(name) >= 0) return;
      files.delete(name);  // moved aside or removed by the store
      delete copied[name];
      ++changes;
    });
    if (changes === 0) {
      tx.abort();
      return;
    }
    page.saves.pending++;
    tx.oncomplete = function () { page.saves.pending--; page.saves.written++; };
    tx.onabort = tx.onerror = function () {
      page.saves.pending--;
      page.saves.failed++;
      copied = {};  // copy everything again next time
      err('saved progress: the browser did not keep the last write (' + tx.error + ')');
    };
  };

  // A preset's pattern, in milliseconds on and off; where the browser cannot vibrate, nothing.
  page.vibrate = function (pattern) {
    if (!navigator.vibrate) return;
    try {
      navigator.vibrate(pattern);
    } catch (e) { /* refused: the game plays on without it */ }
  };

  // The screen kept on while a level is played. The browser lets go of the lock by itself when
  // the page is hidden; the program asks again when it is shown, if it still wants it.
  var wakeLock = null;
  var wakeWanted = false;
  page.keepAwake = function (on) {
    wakeWanted = on;
    page.screenAwake = false;
    if (!on) {
      if (wakeLock) wakeLock.release().catch(function () {});
      wakeLock = null;
      return;
    }
    if (wakeLock || !navigator.wakeLock) return;
    navigator.wakeLock.request('screen').then(function (lock) {
      if (!wakeWanted) {
        lock.release().catch(function () {});
        return;
      }
      wakeLock = lock;
      page.screenAwake = true;
      lock.addEventListener('release', function () {
        if (wakeLock === lock) wakeLock = null;
        page.screenAwake = false;
      });
    }).catch(function () { /* not allowed here: the screen dims as the phone likes */ });
  };

  page.worldScaleChanged = function (scale) { page.worldScale = Math.round(scale * 1000) / 1000; };

  // Full screen on the first touch, where the browser allows it (a page may only ask from a
  // touch or a click); an app already shown standalone has nothing to ask.
  function askFullScreen() {
    document.removeEventListener('touchend', askFullScreen, true);
    document.removeEventListener('click', askFullScreen, true);
    var root = document.documentElement;
    if (document.fullscreenElement || !root.requestFullscreen) return;
    if (window.matchMedia && window.matchMedia('(display-mode: standalone)').matches) return;
    try {
      var asked = root.requestFullscreen({ navigationUI: 'hide' });
      if (asked && asked.catch) asked.catch(function () {});
    } catch (e) { /* refused: the page stays as it is */ }
  }
  document.addEventListener('touchend', askFullScreen, true);
  document.addEventListener('click', askFullScreen, true);

  // Offline play: the service worker keeps this build's files (sw.js). Over plain http to
  // another machine browsers refuse it, and the page needs the network as before.
  // Registered once the game plays, not to compete with its own files. Registering again does
  // not look for a new build, and browsers may skip the look they take on a launch, so a launch
  // of a kept build asks itself; a new build found waits for the next launch. The first launch
  // does not ask: what it just installed is the newest, and an update queued behind that install
  // can hold the registration's queue for a minute (chromium), the next launch's look with it.
  var launchedFromKeptBuild = 'serviceWorker' in navigator && !!navigator.serviceWorker.controller;
  function keepForOffline() {
    if (!('serviceWorker' in navigator)) return;
    navigator.serviceWorker.register('sw.js').then(function (registration) {
      if (launchedFromKeptBuild && !registration.installing) return registration.update();
    }).catch(function (e) {
      console.log('offline play: no service worker, or no new build to be had (' + e + ')');
    });
  }

  page.traceLine = function (line) { page.trace.push(line); };
  page.runStarted = function () {
    page.state = 'playing';
    page.startedAt = performance.now();
    show('');
    setTimeout(keepForOffline, 0);
  };
  page.runEnded = function (code) {
    page.exitCode = code;
    page.state = code === 0 ? 'ended' : 'failed';
    if (code !== 0) show(page.errors.join('\n') || 'the game stopped');
  };

  // Hidden (another tab, the phone locked) or closed: whatever is not yet copied goes now. The
  // program's own pause (the same event) syncs the store first and calls persistSaves as well.
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') page.persistSaves();
  });
  window.addEventListener('pagehide', function () { page.persistSaves(); });

  Module.arguments = argumentsFromAddress();
  Module.canvas = document.getElementById('canvas');
  Module.print = function (text) { console.log(text); };
  Module.printErr = function (text) {
    page.errors.push(text);
    console.error(text);
  };
  Module.preRun = (Module.preRun || []).concat([loadSaves]);
  // The program's exit code, when main returns (a window run goes on playing after that).
  var returned = null;
  Module.quit = function (code) { returned = code; };
  // A run without a window (--headless, a tool) has finished when the program returns.
  Module.postRun = (Module.postRun || []).concat([function () {
    if (page.state !== 'loading') return;
    var trace = Module.arguments.indexOf('--trace');
    if (trace >= 0 && returned === 0)
      page.trace = FS.readFile(Module.arguments[trace + 1], { encoding: 'utf8' }).split('\n').filter(Boolean);
    page.exitCode = returned;
    page.state = returned === 0 ? 'ended' : 'failed';
    show(returned === 0 ? '' : page.errors.join('\n'));
  }]);
  Module.onAbort = function (what) {
    page.state = 'failed';
    show('the game stopped: ' + what);
  };
  window.railhopPage = page;
  return page;
})();
