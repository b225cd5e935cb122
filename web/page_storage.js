// The player's own folder in the page's storage. SDL keeps its preference folders under
// /libsdl; that folder is the page's IndexedDB (emscripten's IDBFS), read in before the game
// starts, and every file the game writes into it (eng::writeFileReplacing calls
// Module.pageStorage.written) is written back to the storage. Where the page has no storage
// (a private window without IndexedDB, storage refused), the folder lives in memory and the
// game starts all the same. Emitted into emscripten's script, so it keeps to its own scope.
(function () {
  "use strict";
  var root = "/libsdl";
  var usable = false; // the storage answered when the folder was read in
  var syncing = false, again = false;

  // One write-back at a time; writes that come while one runs are taken by one more after it.
  function writeBack() {
    if (syncing) {
      again = true;
      return;
    }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.warn("escape-room: the page's storage did not take the files:", err);
      if (again) {
        again = false;
        writeBack();
      }
    });
  }

  // A browser without IndexedDB, or one that refuses it to this page (reading it throws):
  // emscripten's IDBFS would stop the whole program on finding none, so it is never mounted.
  function hasIndexedDB() {
    try {
      return !!(typeof indexedDB != "undefined" ? indexedDB : window.indexedDB);
    } catch (e) {
      return false;
    }
  }

  function readIn() {
    if (!hasIndexedDB()) {
      console.warn("escape-room: no page storage: the player's files are kept only while the page is open");
      return;
    }
    try {
      FS.mkdir(root);
      FS.mount(IDBFS, {}, root);
    } catch (e) {
      console.warn("escape-room: no page storage for the player's files:", e);
      return;
    }
    addRunDependency("pageStorage");
    var done = false;
    function ready(err) {
      if (done) return;
      done = true;
      usable = !err;
      if (err) console.warn("escape-room: the player's files are kept only while the page is open:", err);
      removeRunDependency("pageStorage");
    }
    try {
      FS.syncfs(true, ready);
    } catch (e) {
      ready(e);
    }
  }

  Module["preRun"] = [].concat(Module["preRun"] || []);
  Module["preRun"].push(readIn);

  Module["pageStorage"] = {
    // `path` was just written by the game: kept in the storage when it is in the folder.
    written: function (path) {
      if (usable && path.indexOf(root + "/") === 0) writeBack();
    }
  };
})();
