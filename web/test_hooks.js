// window.escapeRoom: the page's hooks for tests in a browser (emcc's --pre-js: this runs in the
// scope of emscripten's script, beside the functions it exports).
//   run(text, {size: "WxH"}) -> Promise of {status, lines, shots}: a fresh game plays the
//       script as `escape-room --headless --script` does, then stays on the page, live. With
//       frameLog: true, it draws as `--frame-log` has a headless run draw, and the answer's
//       frameLog holds the log's lines.
//   state() -> the `state` line of the page's game, as a script's `state` prints it.
//   bounds(path) -> {x, y, width, height} in CSS pixels of the page, or null.
//   ready: true once the start screen has been shown (readyAt: performance.now() then).
// For the page's benchmark: run's option draw (every frame drawn, as the page would show it),
// heapBytes() (the WebAssembly memory, which only grows) and benchFrame(calls).
(function () {
  "use strict";
  var hooks = { ready: false };
  window.escapeRoom = hooks;
  var running = false;

  function fail(message) {
    return Promise.reject(new Error("escapeRoom.run: " + message));
  }

  // Frames reach the canvas through its 2D context: the first one put while the game is on its
  // start screen makes the page ready, and the context is left as it was.
  var proto = CanvasRenderingContext2D.prototype;
  var put = proto.putImageData;
  proto.putImageData = function () {
    put.apply(this, arguments);
    if (this.canvas === Module.canvas && !hooks.ready && _er_on_start_screen()) {
      hooks.ready = true;
      hooks.readyAt = performance.now();
      proto.putImageData = put;
    }
  };

  hooks.run = function (text, options) {
    options = options || {};
    if (typeof text !== "string") return fail("the script is a string");
    var known = { size: true, save: true, frameLog: true, draw: true };
    for (var key in options)
      if (!known[key]) return fail("unknown option \"" + key + "\" (size, save, frameLog, draw)");
    var w = 0, h = 0;
    if (options.size !== undefined) {
      var m = /^([0-9]{1,5})x([0-9]{1,5})$/.exec(String(options.size));
      w = m ? Number(m[1]) : 0;
      h = m ? Number(m[2]) : 0;
      if (w < 1 || h < 1 || w > 16384 || h > 16384)
        return fail("size \"" + options.size + "\" is not WxH with whole sides from 1 to 16384");
    }
    if (!hooks.ready) return fail("the page's game has not started yet (escapeRoom.ready)");
    if (running) return fail("a run is in progress");
    running = true;
    // A run's game reads the sounds' lengths as it is made: it starts once they are in.
    return new Promise(function (resolve) {
      Module["pageSounds"].whenIn(resolve);
    }).then(function () {
      return play(text, w, h, options);
    });
  };

  function play(text, w, h, options) {
    var bytes = lengthBytesUTF8(text) + 1;
    var at = _malloc(bytes);
    stringToUTF8(text, at, bytes);
    var refused = _er_run(at, w, h, options.draw ? 1 : 0, options.frameLog ? 1 : 0,
                          options.save ? 1 : 0);
    _free(at);
    // The run goes on in shares of the game's time, each a task of the browser's own, so that
    // the page stays alive and the browser delivers the network's answers in between.
    return new Promise(function (resolve, reject) {
      var channel = new MessageChannel();
      function finish() {
        channel.port1.close();
        running = false;
        resolve(JSON.parse(UTF8ToString(_er_run_answer())));
      }
      function share() {
        var wait;
        try {
          wait = _er_run_share();
        } catch (e) {
          channel.port1.close();
          running = false;
          reject(e);
          return;
        }
        if (wait < 0) finish();
        else if (wait > 0) setTimeout(share, Math.ceil(wait));
        else channel.port2.postMessage(0);
      }
      channel.port1.onmessage = share;
      if (refused) finish();
      else share();
    });
  }

  hooks.heapBytes = function () {
    return wasmMemory.buffer.byteLength;
  };

  hooks.benchFrame = function (calls) {
    return JSON.parse(UTF8ToString(_er_bench_frame(calls)));
  };

  hooks.state = function () {
    var line = UTF8ToString(_er_state());
    return line === "null" ? null : line;
  };

  hooks.bounds = function (path) {
    var canvas = Module.canvas;
    var length = lengthBytesUTF8(String(path)) + 1;
    var at = _malloc(length);
    stringToUTF8(String(path), at, length);
    var found = JSON.parse(UTF8ToString(_er_bounds(at)));
    _free(at);
    if (!found || !canvas.width || !canvas.height) return null;
    // Stage pixels are the canvas's own pixels, however many of them a CSS pixel holds.
    var box = canvas.getBoundingClientRect();
    var sx = box.width / canvas.width, sy = box.height / canvas.height;
    return { x: box.left + found.x * sx, y: box.top + found.y * sy,
             width: found.width * sx, height: found.height * sy };
  };
})();
