// The page as a phone's browser gives the game its services: links in new tabs, the app-list
// page in a frame over the stage, the player's files in the page's storage, the screen wake
// lock, idle screens that ask the browser for nothing, sound started by the first tap, and the
// stage laid out again when the phone turns.
import { check, openGame, phone, setHidden, state, tapUntil, until, withSettings } from "./browser.mjs";
import { Fingers } from "./touch.mjs";

const probePath = "/amfphp/gateway.php";
const countsFile = "/libsdl/EscapeRoom/escape-room/rating.txt";
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The page with the probe answered (so the rating prompt is set up) and `more` settings.
async function openPhone(browser, server, endpoints, more = {}, init = null, arg = undefined) {
  const context = await browser.newContext(phone);
  if (init) await context.addInitScript(init, arg);
  const page = await openGame(context, withSettings(server.url,
    { "probe-url": endpoints.base("ok") + probePath, ...more }));
  const fingers = new Fingers(page, await context.newCDPSession(page));
  return { context, page, fingers };
}

const bounds = (page, p) => page.evaluate((p) => window.escapeRoom.bounds(p), p);
const rect = (page, selector) => page.$eval(selector, (e) => e.getBoundingClientRect().toJSON());
const readFile = (page, file) =>
  page.evaluate((f) => { try { return FS.readFile(f, { encoding: "utf8" }); } catch (e) { return null; } }, file);
const uses = (text) => { const m = /^uses=(\d+)$/m.exec(text || ""); return m ? Number(m[1]) : -1; };

// Polls `test()` in node until it holds, failing with `what` after `ms`.
async function poll(what, test, ms = 20000) {
  const end = Date.now() + ms;
  for (;;) {
    const got = await test();
    if (got) return got;
    if (Date.now() > end) throw new Error(`${what}: not reached (waited ${ms / 1000} s)`);
    await sleep(50);
  }
}

// Counts what the page asks of the browser: window.open, animation frames, time-outs (with
// their delays) and pixels put on a canvas.
function countRequests() {
  const c = window.__asked = { opens: 0, frames: 0, timeouts: [], puts: 0 };
  const open = window.open.bind(window);
  window.open = (...a) => { ++c.opens; return open(...a); };
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (f) => { ++c.frames; return raf(f); };
  const st = window.setTimeout.bind(window);
  window.setTimeout = (f, ms, ...a) => { c.timeouts.push(Number(ms) || 0); return st(f, ms, ...a); };
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...a) { ++c.puts; return put.apply(this, a); };
}
const asked = (page) => page.evaluate(() => ({ ...window.__asked, timeouts: window.__asked.timeouts.length }));

// Once the screen has rested, a window of `kRestWindowMs` in which the page asks for no
// animation frame, no time-out and draws nothing (`clock`: but for what a running clock asks):
// what it asked for meanwhile. Fails when the screen never rests.
const kRestWindowMs = 2000;
async function atRest(page, what, { clock = false } = {}) {
  const end = Date.now() + 20000;
  for (;;) {
    const a = await asked(page);
    await sleep(kRestWindowMs);
    const b = await asked(page);
    const d = { frames: b.frames - a.frames, puts: b.puts - a.puts, timeouts: b.timeouts - a.timeouts };
    if (d.frames === 0 && (clock || (d.puts === 0 && d.timeouts === 0))) return d;
    if (Date.now() > end) throw new Error(`${what}: never at rest: in the last ${kRestWindowMs} ms ` +
      `${d.frames} animation frames asked for, ${d.puts} draws, ${d.timeouts} time-outs`);
  }
}

// The game's page gets a new tab from `open()`: one tab, at `url`, with no handle on the game
// and no address of it. A tap the screen does not take yet (while it comes in) is tapped again.
async function newTab(context, page, what, url, open) {
  const tab = context.waitForEvent("page", { timeout: 20000 });
  for (let attempt = 0; ; ++attempt) {
    await open();
    try {
      await poll(`${what}: the address handed to the browser`, async () => (await asked(page)).opens > 0, 1500);
      break;
    } catch (e) {
      if (attempt === 4) throw e;
    }
  }
  const t = await tab;
  await t.waitForLoadState();
  check(t.url() === url, `${what}: the new tab is at ${t.url()}, not ${url}`);
  const seen = await t.evaluate(() => ({ opener: window.opener === null, referrer: document.referrer }));
  check(seen.opener, `${what}: the new tab has a handle on the game's page`);
  check(seen.referrer === "", `${what}: the new tab was told the game's address: ${seen.referrer}`);
  const a = await asked(page);
  check(a.opens === 1, `${what}: window.open was called ${a.opens} times`);
  check(context.pages().length === 2, `${what}: ${context.pages().length} tabs, not the game's and one more`);
  await t.close();
}

export const deviceTests = [
  {
    name: "links open in a new tab with no handle on the game, which stays in its tab; a non-web address is never opened",
    async run({ browser, server, endpoints }) {
      const url = endpoints.base("ok") + "/rating.html";
      let { context, page, fingers } = await openPhone(browser, server, endpoints, { "rating-url": url }, countRequests);
      await until(page, "the probe answered", (s) => s.root.netStatus === 1);
      const where = page.url();
      await newTab(context, page, "RATE on the start screen", url, () => fingers.tap("gameAll.wmc"));
      const s = await state(page);
      check(page.url() === where && s.screen === "start", `the game's tab moved to ${page.url()}, ${s.screen}`);
      await context.close();

      // Neither a script nor a file: RATE does nothing, the app list gets the card saying it
      // cannot be opened, and no tab or frame is made.
      ({ context, page, fingers } = await openPhone(browser, server, endpoints,
        { "rating-url": "javascript:alert(1)", "applist-url": "file:///etc/hostname" }, countRequests));
      await until(page, "the probe answered", (s) => s.root.netStatus === 1);
      await tapUntil(page, fingers, "gameAll.NewAppMc", "the app list's card", (s) => s.overlays.webView);
      check(!(await page.$("iframe")), "a frame was made for a file's address");
      await page.keyboard.press("Escape");
      await until(page, "the card closed by the back key", (s) => !s.overlays.webView);
      // The back key after RATE: once its dialog is up, the tap before it has been taken.
      await fingers.tap("gameAll.wmc");
      await page.keyboard.press("Escape");
      await until(page, "the exit dialog after RATE", (s) => s.overlays.exitDialog);
      const a = await asked(page);
      check(a.opens === 0 && context.pages().length === 1,
        `a non-web address was handed to the browser: window.open ${a.opens} times, ${context.pages().length} tabs`);
      await context.close();
    },
  },
  {
    name: "the app-list page: a frame exactly over the stage, following it; the back key closes it and the game goes on",
    async run({ browser, server, endpoints }) {
      const cases = [
        { what: "Escape after a tap in the frame", close: async (page, fingers) => {
          const box = await rect(page, "iframe.web-view");
          await fingers.press(0, { x: box.x + box.width / 2, y: box.y + box.height / 2 });
          await fingers.lift(0);
          // The tap takes the focus into the frame; the page takes it back for the game's keys.
          await poll("the focus back on the canvas after a tap in the frame",
            () => page.evaluate(() => document.activeElement === document.getElementById("canvas")));
          await page.keyboard.press("Escape");
        } },
        { what: "the browser's back button", close: (page) => page.evaluate(() => history.back()) },
      ];
      for (const c of cases) {
        const url = endpoints.base("ok") + "/ourapp_mobile.html";
        const { context, page, fingers } = await openPhone(browser, server, endpoints, { "applist-url": url });
        const history = () => page.evaluate(() => ({ url: location.href, length: history.length }));
        const before = await history();
        await tapUntil(page, fingers, "gameAll.NewAppMc", `${c.what}: the app list`, (s) => s.overlays.webView);
        const frame = await page.waitForSelector("iframe.web-view", { timeout: 10000 });
        const content = await (await frame.contentFrame()).waitForSelector("#apps", { timeout: 20000 });
        check((await content.textContent()) === "More apps", `${c.what}: the frame does not show the app-list page`);
        check((await frame.contentFrame()).url() === url, `${c.what}: the frame shows ${(await frame.contentFrame()).url()}`);
        // The stage is the whole canvas; the frame lies over it, and over it again at its new size.
        const over = async (when) => {
          const [f, s] = [await rect(page, "iframe.web-view"), await rect(page, "#canvas")];
          check(["x", "y", "width", "height"].every((k) => Math.abs(f[k] - s[k]) < 0.01),
            `${c.what}: ${when}, the frame ${JSON.stringify(f)} is not over the stage ${JSON.stringify(s)}`);
        };
        await over("opened");
        await page.setViewportSize({ width: 700, height: 360 });
        await poll(`${c.what}: the frame laid out again`, async () =>
          (await rect(page, "iframe.web-view")).width === 700 && (await rect(page, "#canvas")).width === 700);
        await over("after a resize");
        await c.close(page, fingers);
        await page.waitForSelector("iframe", { state: "detached", timeout: 10000 })
          .catch(() => { throw new Error(`${c.what}: the frame stayed`); });
        const s = await until(page, `${c.what}: the web view closed`, (s) => !s.overlays.webView && !s.root.sw_view);
        check(s.screen === "start" && !s.overlays.exitDialog, `${c.what}: the back key did more than close the page: ` +
          JSON.stringify({ screen: s.screen, overlays: s.overlays }));
        const after = await history();
        check(after.url === before.url && after.length === before.length,
          `${c.what}: the page moved: ${JSON.stringify(before)} became ${JSON.stringify(after)}`);
        await tapUntil(page, fingers, "gameAll.playbtn", `${c.what}: PLAY after the app list`, (s) => s.screen === "how");
        await context.close();
      }
    },
  },
  {
    name: "the rating prompt's counts survive a reload: the launch after it brings the prompt",
    async run({ browser, server, endpoints }) {
      const { context, page } = await openPhone(browser, server, endpoints);
      await until(page, "the probe answered", (s) => s.root.netStatus === 1);
      await page.keyboard.press("Escape");
      let s = await until(page, "the exit dialog", (s) => s.overlays.exitDialog);
      check(!s.overlays.rating, "the prompt came at the first launch");
      // The page's storage holds the file as the game wrote it.
      const stored = () => page.evaluate((file) => new Promise((resolve) => {
        const open = indexedDB.open("/libsdl");
        open.onerror = () => resolve(null);
        open.onsuccess = () => {
          const db = open.result;
          try {
            const get = db.transaction("FILE_DATA", "readonly").objectStore("FILE_DATA").get(file);
            get.onsuccess = () => { db.close(); resolve(get.result ? new TextDecoder().decode(get.result.contents) : null); };
            get.onerror = () => { db.close(); resolve(null); };
          } catch (e) {
            db.close();
            resolve(null);
          }
        };
      }), countsFile);
      await poll("one launch counted in the page's storage", async () => uses(await stored()) === 1);
      await page.reload();
      await page.waitForFunction(() => window.escapeRoom && window.escapeRoom.ready, null, { timeout: 60000 });
      await until(page, "the probe answered after the reload", (s) => s.root.netStatus === 1);
      const counts = await readFile(page, countsFile);
      check(uses(counts) === 1, `after the reload the counts are ${JSON.stringify(counts)}`);
      await page.keyboard.press("Escape");
      s = await until(page, "the rating prompt at the second launch", (s) => s.overlays.rating);
      check(uses(await readFile(page, countsFile)) === 2, "the second launch was not counted");
      await context.close();
    },
  },
  {
    name: "without page storage (indexedDB undefined, or reading it throws) the game starts and keeps its counts in memory",
    async run({ browser, server, endpoints }) {
      for (const how of ["undefined", "throws"]) {
        const logs = [];
        const { context, page } = await openPhone(browser, server, endpoints, {}, (how) => {
          Object.defineProperty(window, "indexedDB", { configurable: true, get() {
            if (how === "throws") throw new DOMException("denied", "SecurityError");
            return undefined;
          } });
        }, how).catch((e) => { throw new Error(`indexedDB ${how}: ${e.message}`); });
        page.on("console", (m) => logs.push(m.text()));
        await until(page, `indexedDB ${how}: the probe answered`, (s) => s.root.netStatus === 1);
        await page.keyboard.press("Escape");
        await until(page, `indexedDB ${how}: the exit dialog`, (s) => s.overlays.exitDialog);
        check(uses(await readFile(page, countsFile)) === 1, `indexedDB ${how}: the launch was not counted`);
        check(!page.errors.length && !logs.some((l) => /abort|assert/i.test(l)),
          `indexedDB ${how}: ${JSON.stringify([...page.errors, ...logs])}`);
        await context.close();
      }
    },
  },
  {
    name: "the screen wake lock: asked for while the game runs, let go when hidden, asked again when shown; no error without it",
    async run({ browser, server, endpoints }) {
      // The browser's wake lock, as a phone's: it lets every lock go when the page is hidden.
      const stub = () => {
        const w = window.__wake = { requests: 0, held: new Set() };
        const drop = (t) => { if (w.held.delete(t)) t.dispatchEvent(new Event("release")); };
        document.addEventListener("visibilitychange", () => {
          if (document.visibilityState !== "visible") for (const t of [...w.held]) drop(t);
        });
        Object.defineProperty(navigator, "wakeLock", { configurable: true, value: { request(type) {
          ++w.requests;
          const t = new EventTarget();
          t.type = type;
          t.release = () => { drop(t); return Promise.resolve(); };
          if (type === "screen") w.held.add(t);
          return Promise.resolve(t);
        } } });
      };
      const wake = (page) => page.evaluate(() => ({ requests: __wake.requests, held: __wake.held.size }));
      const { context, page } = await openPhone(browser, server, endpoints, {}, stub);
      await poll("the lock held once the game runs", async () => (await wake(page)).held === 1);
      check((await wake(page)).requests === 1, `asked for ${(await wake(page)).requests} times at start`);
      await setHidden(page, true);
      const w = await wake(page);
      check(w.held === 0 && w.requests === 1, `hidden: the lock asked for again ${JSON.stringify(w)}`);
      await setHidden(page, false);
      await poll("the lock held again once shown", async () => (await wake(page)).held === 1);
      check((await wake(page)).requests === 2, `shown: asked for ${(await wake(page)).requests} times in all`);
      await context.close();

      for (const c of [
        { what: "no wake lock", init: () => Object.defineProperty(navigator, "wakeLock", { configurable: true, value: undefined }) },
        { what: "a wake lock that says no", init: () => Object.defineProperty(navigator, "wakeLock", { configurable: true,
          value: { request: () => Promise.reject(new DOMException("not allowed", "NotAllowedError")) } }) },
      ]) {
        const { context, page } = await openPhone(browser, server, endpoints, {}, c.init)
          .catch((e) => { throw new Error(`${c.what}: ${e.message}`); });
        await setHidden(page, true);
        await setHidden(page, false);
        await until(page, `${c.what}: the exit dialog on the return`, (s) => s.overlays.exitDialog);
        check(!page.errors.length, `${c.what}: ${page.errors.join("; ")}`);
        await context.close();
      }
    },
  },
  {
    name: "at rest the page draws nothing and asks for no frame: the start screen, the exit dialog, the room but its clock",
    async run({ browser, server, endpoints }) {
      const { context, page } = await openPhone(browser, server, endpoints, {}, countRequests);
      await atRest(page, "the start screen");
      await page.keyboard.press("Escape");
      await until(page, "the exit dialog", (s) => s.overlays.exitDialog);
      await atRest(page, "the exit dialog");
      const r = await page.evaluate(() => window.escapeRoom.run(
        "frames 3\ntap gameAll.playbtn\ntap gameAll.skipbtn\nwait 2600\nstate\n"));
      check(r.status === 0 && JSON.parse(r.lines.at(-1)).screen === "game", `not in the room: ${r.lines.join(" | ")}`);
      await poll("the connectivity wait gone", async () => !(await bounds(page, "gameAll.bLoader")));
      const clock = (await state(page)).clock;
      // The clock moves on a time-out a second: a window of rest has at most one a second more.
      const d = await atRest(page, "the room", { clock: true });
      const most = Math.ceil(kRestWindowMs / 1000) + 1;
      check(d.timeouts >= 1 && d.timeouts <= most && d.puts <= d.timeouts,
        `the room at rest: ${d.timeouts} time-outs and ${d.puts} draws in ${kRestWindowMs} ms (one a second for the clock)`);
      check((await state(page)).clock !== clock, `the room's clock stood at ${clock}`);
      await context.close();
    },
  },
  {
    name: "sound: the sounds come after the first frame and the music asked for meanwhile plays; a tap, a click or a key resumes the page's audio while it is suspended",
    async run({ browser, server, endpoints }) {
      const { context, page, fingers } = await openPhone(browser, server, endpoints);
      const audio = () => page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state);
      // The device opens once the sounds' own package is in, and starts the start screen's music.
      await poll("the sound device open", async () => !!(await audio()), 10000);
      check((await state(page)).music === true, "the music asked for before the sounds came does not play");
      // The wall above the title: nothing of the game's there.
      const blank = { x: 420, y: 12 };
      const acts = [
        { what: "a first tap", act: async () => { await fingers.press(0, blank); await fingers.lift(0); } },
        { what: "a tap", act: async () => { await fingers.press(0, blank); await fingers.lift(0); } },
        { what: "a click", act: () => page.mouse.click(blank.x, blank.y) },
        { what: "a key", act: () => page.keyboard.press("Shift") },
      ];
      for (const a of acts) {
        await page.evaluate(() => Module.SDL2.audioContext.suspend());
        check((await audio()) === "suspended", `before ${a.what}: the audio is ${await audio()}`);
        await a.act();
        await poll(`the audio running after ${a.what}`, async () => (await audio()) === "running", 10000);
      }
      const s = await state(page);
      check(s.screen === "start" && !s.overlays.exitDialog, `the taps did more than start the sound: ${s.screen}`);
      await context.close();
    },
  },
  {
    name: "turned to portrait or at another pixel ratio, the stage is laid out at the device's pixels and a tap lands",
    async run({ browser, server, endpoints }) {
      const cases = [
        { what: "portrait", ratio: 3, change: (page) => page.setViewportSize({ width: 390, height: 844 }) },
        { what: "two pixels a CSS pixel", ratio: 2, change: async (page, context) => (await context.newCDPSession(page))
          .send("Emulation.setDeviceMetricsOverride", { width: 844, height: 390, deviceScaleFactor: 2, mobile: true }) },
      ];
      for (const c of cases) {
        const { context, page, fingers } = await openPhone(browser, server, endpoints);
        const pixels = () => page.evaluate(() => {
          const canvas = document.getElementById("canvas");
          const box = canvas.getBoundingClientRect();
          return { w: canvas.width, h: canvas.height, cssW: box.width, cssH: box.height, ratio: devicePixelRatio };
        });
        await c.change(page, context);
        const px = await poll(`${c.what}: the canvas at the device's pixels`, async () => {
          const p = await pixels();
          return p.ratio === c.ratio && p.w === Math.round(p.cssW * p.ratio) && p.h === Math.round(p.cssH * p.ratio) && p;
        }).catch(async (e) => { throw new Error(`${e.message}: ${JSON.stringify(await pixels())}`); });
        const play = await bounds(page, "gameAll.playbtn");
        check(play && play.x >= 0 && play.y >= 0 && play.x + play.width <= px.cssW && play.y + play.height <= px.cssH,
          `${c.what}: PLAY is off the page at ${JSON.stringify(play)} in ${px.cssW}x${px.cssH}`);
        await tapUntil(page, fingers, "gameAll.playbtn", `${c.what}: PLAY tapped`, (s) => s.screen === "how");
        await context.close();
      }
    },
  },
];
