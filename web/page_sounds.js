// The game's sounds come in a package of their own (escape-room-sounds.data, with the loader
// that emscripten's file_packager writes, escape-room-sounds.js), asked for by the game's loop
// once its first frame is on the canvas, so that they never hold that frame up (the browser
// plays nothing before the player's first tap anyway). The loader puts them into the game's
// files; when its last file is in, the page wakes the loop, which opens the sound device.
(function () {
  "use strict";
  var state = "waiting"; // then "loading", then "in"
  var waiting = [];

  function arrived() {
    state = "in";
    waiting.splice(0).forEach(function (f) { f(); });
    _escapeRoomPageEvent(4);
  }

  function load() {
    if (state !== "waiting") return;
    state = "loading";
    // The loader holds a run dependency until every file is in.
    var before = Module["monitorRunDependencies"];
    Module["monitorRunDependencies"] = function (left) {
      if (before) before(left);
      if (left === 0 && state === "loading") arrived();
    };
    var script = document.createElement("script");
    script.src = "escape-room-sounds.js";
    script.onerror = function () {
      console.warn("escape-room: the sounds did not load; the game plays without them");
      arrived();
    };
    document.body.appendChild(script);
  }

  Module["pageSounds"] = {
    // Asks for the sounds once; whether they are in.
    poll: function () {
      load();
      return state === "in";
    },
    // Calls `f` once the sounds are in (asking for them if need be).
    whenIn: function (f) {
      load();
      if (state === "in") f();
      else waiting.push(f);
    }
  };
})();
