// The page's side of the game's device services (src/web/web_platform.cpp calls them through
// Module.pageServices): a link in a new tab, the screen kept awake with the browser's wake
// lock, and the web view as a frame laid over the canvas. Each game on the page is an owner
// (a number), so a game that takes the canvas over from another neither closes its frame nor
// lets its wake lock go. Emitted into emscripten's script, so it keeps to its own scope.
(function () {
  "use strict";

  // ---- links

  function openUrl(url) {
    // No handle on the new tab, and no address of the game sent to it.
    window.open(url, "_blank", "noopener,noreferrer");
  }

  // ---- keep-awake

  var wakers = {}; // owners that keep the screen awake
  var lock = null; // the wake lock while the browser holds it
  var asking = false;

  function wanted() {
    return Object.keys(wakers).length > 0;
  }

  // The browser lets a wake lock go when the page is hidden: it is asked for again each time
  // the page is shown while a game wants it. A browser without wake locks, or one that says
  // no, leaves the screen to its own settings.
  function acquire() {
    if (lock || asking || !wanted() || document.visibilityState !== "visible") return;
    if (!navigator.wakeLock || typeof navigator.wakeLock.request !== "function") return;
    asking = true;
    var request;
    try {
      request = navigator.wakeLock.request("screen");
    } catch (e) {
      asking = false;
      return;
    }
    Promise.resolve(request).then(function (sentinel) {
      asking = false;
      if (!wanted()) {
        sentinel.release().catch(function () {});
        return;
      }
      lock = sentinel;
      sentinel.addEventListener("release", function () {
        if (lock === sentinel) lock = null;
      });
    }, function () {
      asking = false;
    });
  }

  function release() {
    if (!lock) return;
    var sentinel = lock;
    lock = null;
    sentinel.release().catch(function () {});
  }

  function keepAwake(owner, on) {
    if (on) wakers[owner] = true;
    else delete wakers[owner];
    if (wanted()) acquire();
    else release();
  }

  document.addEventListener("visibilitychange", function () {
    if (document.visibilityState === "visible") acquire();
  });

  // ---- the web view

  var frames = {}; // owner -> its frame, with the viewport in stage pixels

  // The viewport is in stage pixels, which are the canvas's pixels; the page lays the canvas
  // out in CSS pixels, so many canvas pixels to one on a high-density screen.
  function place(frame) {
    var canvas = Module["canvas"];
    var box = canvas.getBoundingClientRect();
    var sx = canvas.width > 0 ? box.width / canvas.width : 1;
    var sy = canvas.height > 0 ? box.height / canvas.height : 1;
    var v = frame.viewport;
    frame.style.left = box.left + v.x * sx + "px";
    frame.style.top = box.top + v.y * sy + "px";
    frame.style.width = v.w * sx + "px";
    frame.style.height = v.h * sy + "px";
  }

  function closeFrame(owner) {
    var frame = frames[owner];
    if (!frame) return;
    delete frames[owner];
    frame.remove();
  }

  // A fresh page gets a frame of its own (made with its address, so the page's history gains
  // no entry); otherwise the frame shown is moved to the new viewport.
  function showFrame(owner, fresh, url, x, y, w, h) {
    var frame = frames[owner];
    if (fresh || !frame) {
      closeFrame(owner);
      frame = document.createElement("iframe");
      frame.className = "web-view";
      frame.title = "More apps";
      frame.referrerPolicy = "no-referrer";
      // The page may run and open links in new tabs, but never lead the game's page away.
      frame.setAttribute("sandbox", "allow-scripts allow-same-origin allow-forms allow-popups " +
        "allow-popups-to-escape-sandbox");
      frame.style.position = "fixed";
      frame.style.border = "0";
      frame.style.margin = "0";
      frame.style.padding = "0";
      frame.style.background = "#fff";
      frame.style.zIndex = "1";
      frame.src = url;
      frames[owner] = frame;
      frame.viewport = { x: x, y: y, w: w, h: h };
      place(frame);
      document.body.appendChild(frame);
      return;
    }
    frame.viewport = { x: x, y: y, w: w, h: h };
    place(frame);
  }

  // The back key is the page's: keys typed into the frame would never reach the game, so the
  // focus goes back to the canvas whenever the frame takes it (a tap in the frame still lands).
  window.addEventListener("blur", function () {
    setTimeout(function () {
      var active = document.activeElement;
      for (var owner in frames) {
        if (frames[owner] === active) {
          Module["canvas"].focus();
          return;
        }
      }
    }, 0);
  });

  window.addEventListener("resize", function () {
    for (var owner in frames) place(frames[owner]);
  });

  Module["pageServices"] = {
    openUrl: openUrl,
    keepAwake: keepAwake,
    showFrame: showFrame,
    closeFrame: closeFrame
  };
})();
