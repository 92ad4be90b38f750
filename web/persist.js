// The page's persistent folder: /data lives in IndexedDB, in IDBFS's store and format. It is loaded
// before the program starts. Afterwards every change under it (a write, a close, a rename, a
// removal) marks its path, and the marked paths alone are written back, in one transaction, at
// once: changes made while a write-back runs go in the next one. Nothing else that is stored is
// touched (the whole folder written over IndexedDB would remove what another tab stored meanwhile).
//
// A write-back that fails (the browser's storage is full) keeps its paths marked and is tried again
// twice within a second; then the app tells the child's parent in its own dialog (again when more
// changes fail after that), and the page goes on trying every 15 s.
//
// One tab writes at a time. The folder is held with a Web Lock; a second tab does not start the
// program, says that the app is open in another tab and offers to take over. Taking over asks the
// writing tab (BroadcastChannel) to store what it has, stop its program and let go of the lock;
// the second tab then loads the folder as stored and starts. The test reads Module.lianziPersist.
var Module = typeof Module !== 'undefined' ? Module : {};
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  var root = '/data';
  var lockName = 'lianzi-data';
  var state = { dirty: false, running: false, syncs: 0, failures: 0, failedInRow: 0, loaded: false,
                lastError: '', lastOk: true, writer: false, handingOver: false, stopped: false, alerts: 0 };
  Module.lianziPersist = state;
  var marked = {};
  var changedSinceAlert = false;
  var retry = null;
  var release = null;
  var page = Module.lianziPage || { busy: function () {}, started: function () {}, stopped: function () {} };
  state.pending = function () { return state.running || Object.keys(marked).length > 0; };

  // What is stored for a path now: its entry, or its removal with everything stored under it.
  function putPath(store, path) {
    var stat = null;
    try { stat = FS.stat(path); } catch (e) {}
    if (!stat) {
      store.delete(path);
      store.delete(IDBKeyRange.bound(path + '/', path + '0', false, true));
      return;
    }
    // The folders above it, so that loading can make the file.
    for (var up = path.substring(0, path.lastIndexOf('/')); up.length > root.length; up = up.substring(0, up.lastIndexOf('/'))) {
      try { store.put({ timestamp: FS.stat(up).mtime, mode: FS.stat(up).mode }, up); } catch (e) {}
    }
    if (FS.isDir(stat.mode)) {
      store.put({ timestamp: stat.mtime, mode: stat.mode }, path);
      // A folder moved here brings what it holds.
      FS.readdir(path).forEach(function (name) {
        if (name !== '.' && name !== '..') putPath(store, path + '/' + name);
      });
    } else if (FS.isFile(stat.mode)) {
      IDBFS.loadLocalEntry(path, function (err, entry) {
        if (err) throw err;
        store.put(entry, path);
      });
    }
  }

  function finished(paths, err) {
    state.running = false;
    state.syncs++;
    state.lastOk = !err;
    if (err) {
      paths.forEach(function (p) { marked[p] = true; });
      state.dirty = true;
      state.failures++;
      state.failedInRow++;
      state.lastError = String((err && err.name) || err);
      console.log('lianzi: storing the data folder failed (' + state.lastError + '), trying again');
      // The parent hears of it after the quick retries, and again when more is lost after that.
      if (state.failedInRow >= 3 && (state.failedInRow === 3 || changedSinceAlert) &&
          Module._lianzi_storage_failed && Module.calledRun) {
        state.alerts++;
        changedSinceAlert = false;
        Module._lianzi_storage_failed();
      }
      if (state.handingOver) return handedOver();
      var wait = state.failedInRow < 3 ? 200 * state.failedInRow : 15000;
      clearTimeout(retry);
      retry = setTimeout(function () { retry = null; writeBack(); }, wait);
      return;
    }
    state.failedInRow = 0;
    state.dirty = Object.keys(marked).length > 0;
    if (state.dirty) writeBack();
    else if (state.handingOver) handedOver();
  }

  function writeBack() {
    if (state.running || !state.writer) return;
    var paths = Object.keys(marked);
    if (!paths.length) {
      if (state.handingOver) handedOver();
      return;
    }
    marked = {};
    state.dirty = false;
    state.running = true;
    IDBFS.getDB(root, function (err, db) {
      if (err) return finished(paths, err);
      var tx, over = false;
      function end(error) {
        if (over) return;
        over = true;
        finished(paths, error);
      }
      try {
        tx = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
      } catch (e) {
        return end(e);
      }
      tx.oncomplete = function () { end(null); };
      tx.onabort = function () { end(tx.error || new Error('the write-back was aborted')); };
      tx.onerror = function (e) { e.preventDefault(); };
      try {
        var store = tx.objectStore(IDBFS.DB_STORE_NAME);
        paths.sort().forEach(function (path) { putPath(store, path); });
      } catch (e) {
        try { tx.abort(); } catch (e2) {}
        end(e);
      }
    });
  }

  function changed(path) {
    if (!state.loaded || !state.writer || state.handingOver || typeof path !== 'string') return;
    if (path !== root && path.indexOf(root + '/') !== 0) return;
    if (path === root) return;
    marked[path] = true;
    state.dirty = true;
    changedSinceAlert = true;
    // One write-back for the changes of one task (a file written in many pieces); while the store
    // keeps refusing, the next try waits for its timer.
    if (!state.running && state.failedInRow < 3) setTimeout(writeBack, 0);
  }
  function wrap(name, pathOf) {
    var original = FS[name];
    if (typeof original !== 'function') return;
    FS[name] = function () {
      var result = original.apply(FS, arguments);
      try { changed(pathOf.apply(null, arguments)); } catch (e) {}
      return result;
    };
  }
  var streamPath = function (stream) { return stream && stream.path; };
  var firstPath = function (path) { return typeof path === 'string' ? path : undefined; };
  wrap('write', streamPath);
  wrap('close', streamPath);
  wrap('ftruncate', function (fd) { var s = FS.getStream(fd); return s && s.path; });
  wrap('truncate', firstPath);
  wrap('mkdir', firstPath);
  wrap('rmdir', firstPath);
  wrap('unlink', firstPath);
  wrap('rename', function (from, to) { changed(from); return to; });
  wrap('symlink', function (target, path) { return path; });
  wrap('chmod', firstPath);

  // The writing tab was asked to hand over: what it holds is stored (or has failed), its program
  // stops, and the lock goes to the tab that asked.
  function handedOver() {
    if (state.stopped) return;
    state.stopped = true;
    state.writer = false;
    state.handingOver = false;
    clearTimeout(retry);
    if (Object.keys(marked).length) console.log('lianzi: handing over with changes not stored: ' + Object.keys(marked).join(' '));
    if (release) release();
    page.stopped();
  }
  function handOver() {
    if (!state.writer || state.handingOver) return;
    state.handingOver = true;
    if (Module.pauseMainLoop) Module.pauseMainLoop();
    if (!state.running) writeBack();
  }

  function hold() {
    state.writer = true;
    FS.syncfs(true, function (err) {
      if (err) {
        state.lastError = String(err);
        console.log('lianzi: the stored data folder could not be read (private window?): ' + err);
      }
      state.loaded = true;
      page.started();
      removeRunDependency('lianzi-data');
    });
    return new Promise(function (resolve) { release = resolve; });
  }

  try { FS.mkdir(root); } catch (e) {}
  FS.mount(IDBFS, {}, root);
  addRunDependency('lianzi-data');
  var channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel(lockName) : null;
  if (channel) channel.onmessage = function (e) { if (e.data === 'hand-over') handOver(); };
  // Waits for the lock, after asking the tab that holds it to hand over.
  function takeOver() {
    if (channel) channel.postMessage('hand-over');
    navigator.locks.request(lockName, hold);
  }
  if (!navigator.locks) {
    console.log('lianzi: this browser cannot tell tabs apart (no Web Locks): this tab writes');
    hold();
  } else if (sessionStorage.getItem('lianzi-take-over')) {
    sessionStorage.removeItem('lianzi-take-over');
    takeOver();
  } else {
    navigator.locks.request(lockName, { ifAvailable: true }, function (lock) {
      if (lock) return hold();
      page.busy(takeOver);
    });
  }
  // Leaving the page: store what is not stored yet.
  window.addEventListener('pagehide', function () { if (state.dirty) writeBack(); });
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden' && state.dirty) writeBack();
  });
});
