// The page's persistent folder: /data lives in IndexedDB (IDBFS). It is loaded before the program
// starts, and every change under it (a write, a close, a rename, a removal) is written back to
// IndexedDB at once: changes made while a write-back runs are written in the next one. The test
// reads Module.lianziPersist to know when everything is stored.
var Module = typeof Module !== 'undefined' ? Module : {};
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  var root = '/data';
  var state = { dirty: false, running: false, syncs: 0, failures: 0, loaded: false, lastError: '', lastOk: true };
  var retryMs = 100;
  Module.lianziPersist = state;
  state.pending = function () { return state.dirty || state.running; };

  function writeBack() {
    if (state.running) return;
    state.running = true;
    state.dirty = false;
    FS.syncfs(false, function (err) {
      state.running = false;
      state.syncs++;
      state.lastOk = !err;
      if (err) {
        // A file may have changed under the write-back (a journal removed meanwhile): try again,
        // waiting longer each time while it keeps failing (a full disk).
        state.failures++;
        state.lastError = String(err);
        state.dirty = true;
        console.warn('lianzi: storing the data folder failed, trying again:', err);
        setTimeout(writeBack, retryMs);
        retryMs = Math.min(retryMs * 2, 5000);
        return;
      }
      retryMs = 100;
      if (state.dirty) writeBack();
    });
  }
  function changed(path) {
    if (!state.loaded || typeof path !== 'string') return;  // loading the stored folder is no change
    if (path !== root && path.indexOf(root + '/') !== 0) return;
    state.dirty = true;
    // One write-back for the changes of one task (a file written in many pieces).
    setTimeout(writeBack, 0);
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
  var firstPath = function (path) { return path; };
  wrap('write', streamPath);
  wrap('close', streamPath);
  wrap('ftruncate', function (fd) { var s = FS.getStream(fd); return s && s.path; });
  wrap('truncate', firstPath);
  wrap('mkdir', function (path) { return path; });
  wrap('rmdir', function (path) { return path; });
  wrap('unlink', function (path) { return path; });
  wrap('rename', function (from, to) { changed(from); return to; });
  wrap('symlink', function (target, path) { return path; });
  wrap('chmod', function (path) { return typeof path === 'string' ? path : undefined; });

  try { FS.mkdir(root); } catch (e) {}
  FS.mount(IDBFS, {}, root);
  addRunDependency('lianzi-data');
  FS.syncfs(true, function (err) {
    if (err) {
      state.lastError = String(err);
      console.warn('lianzi: the stored data folder could not be read (private window?):', err);
    }
    state.loaded = true;
    removeRunDependency('lianzi-data');
  });
  // Leaving the page: store what is not stored yet.
  window.addEventListener('pagehide', function () { if (state.dirty) writeBack(); });
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden' && state.dirty) writeBack();
  });
});
