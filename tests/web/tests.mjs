// The page in a real browser: each test gets a fresh browser context on the local server.
import fs from "node:fs";
import path from "node:path";
import { check, frames, openGame, phone, setHidden, state, tapUntil, until } from "./browser.mjs";
import { root, runDesktop } from "./desktop.mjs";
import { deviceTests } from "./device_tests.mjs";
import { httpTests } from "./http_tests.mjs";
import { pageTests } from "./page_tests.mjs";
import { Fingers } from "./touch.mjs";
import { pacedRunTests } from "./paced_run.mjs";

// A pixel differs when one of its channels is off by more than this: the anti-aliasing of two
// builds of cairo stays well inside it.
const kChannelTolerance = 24;
// At most this share of the frame's pixels may differ (edges drawn a shade apart).
const kDifferingShare = 0.005;

// The canvas's pixels against a PNG data URL, compared in the page itself.
function comparePixels(page, png) {
  return page.evaluate(async ({ png, tolerance }) => {
    const canvas = document.getElementById("canvas");
    const img = new Image();
    img.src = png;
    await img.decode();
    const w = canvas.width, h = canvas.height;
    if (img.width !== w || img.height !== h) return { size: `${img.width}x${img.height} against ${w}x${h}` };
    const pixelsOf = (source) => {
      const c = document.createElement("canvas");
      c.width = w;
      c.height = h;
      const ctx = c.getContext("2d");
      ctx.drawImage(source, 0, 0);
      return ctx.getImageData(0, 0, w, h).data;
    };
    const a = pixelsOf(canvas), b = pixelsOf(img);
    let differing = 0, worst = 0, sum = 0;
    for (let i = 0; i < a.length; i += 4) {
      const d = Math.max(Math.abs(a[i] - b[i]), Math.abs(a[i + 1] - b[i + 1]), Math.abs(a[i + 2] - b[i + 2]));
      sum += d;
      worst = Math.max(worst, d);
      if (d > tolerance) ++differing;
    }
    return { pixels: w * h, differing, worst, mean: sum / (w * h) };
  }, { png, tolerance: kChannelTolerance });
}

const wholeGame = fs.readFileSync(path.join(root, "tests/e2e/whole_game.txt"), "utf8");

export const tests = [
  {
    name: "the start screen is the desktop's, pixel for pixel within anti-aliasing",
    async run({ browser, server }) {
      const size = { width: 844, height: 390 };
      const context = await browser.newContext({ viewport: size, deviceScaleFactor: 1 });
      const page = await openGame(context, server.url);
      const desktop = runDesktop("frames 30\nshot start.png\n", ["--size", `${size.width}x${size.height}`]);
      check(desktop.status === 0, `the desktop's shot failed with status ${desktop.status}`);
      const png = "data:image/png;base64," + fs.readFileSync(path.join(desktop.folder, "start.png")).toString("base64");
      fs.rmSync(desktop.folder, { recursive: true });
      await until(page, "the start screen", (s) => s.screen === "start");
      const c = await comparePixels(page, png);
      check(!c.size, `the canvas is not the desktop's size: ${c.size}`);
      check(c.differing <= kDifferingShare * c.pixels,
        `${c.differing} of ${c.pixels} pixels differ by more than ${kChannelTolerance} ` +
        `(at most ${kDifferingShare * 100}% may; worst ${c.worst}, mean ${c.mean.toFixed(3)})`);
      await context.close();
    },
  },
  {
    name: "on a phone, real touches play: PLAY, START, a swipe, a close-up, a pick-up, two fingers, the exit dialog",
    async run({ browser, server }) {
      const context = await browser.newContext(phone);
      const page = await openGame(context, server.url);
      const fingers = new Fingers(page, await context.newCDPSession(page));
      await fingers.tap("gameAll.playbtn");
      await page.waitForFunction(() => window.escapeRoom.bounds("gameAll.skipbtn"), null, { timeout: 20000 });
      await fingers.tap("gameAll.skipbtn");
      await until(page, "the room after START", (s) => s.screen === "game" && s.view === "main" && !s.shell.gameDisable);
      await page.waitForFunction(() => window.escapeRoom.bounds("gameAll.games.rightbtn"), null, { timeout: 20000 });

      // A swipe to the left turns to the next wall; one to the right turns back.
      const box = await page.evaluate(() => document.getElementById("canvas").getBoundingClientRect().toJSON());
      const at = (fx, fy) => ({ x: box.x + box.width * fx, y: box.y + box.height * fy });
      await fingers.swipe(at(0.7, 0.4), at(0.2, 0.4));
      await until(page, "the wall right of the first after a swipe", (s) => s.view === "f1");
      await fingers.swipe(at(0.2, 0.4), at(0.7, 0.4));
      await until(page, "the first wall again after a swipe back", (s) => s.view === "main");

      // The cupboard's close-up, its door, the key inside.
      await tapUntil(page, fingers, "gameAll.games.mv1", "the cupboard's close-up", (s) => s.view !== "main");
      await tapUntil(page, fingers, "gameAll.games.@Symbol7copy_342.Move1", "the cupboard's door open",
        (s) => s.store.Move1);
      await tapUntil(page, fingers, "gameAll.games.@Symbol7copy_342.key1", "the key in the bar",
        (s) => s.bar.includes("Key1"));

      // One finger drags the key out of the bar while a second holds a bar arrow; lifting the
      // second finger leaves the drag to the first.
      await page.waitForFunction(() => window.escapeRoom.bounds("gameAll.games.speedControl.Key1"), null, { timeout: 20000 });
      // (While the key still flies into its slot it takes no press: it is pressed again.)
      for (let attempt = 0; ; ++attempt) {
        await fingers.press(1, await fingers.centre("gameAll.games.speedControl.Key1"));
        await fingers.move(1, at(0.5, 0.45));
        try {
          await until(page, "the key dragged by the first finger", (s) => s.store.IsClick, 1500);
          break;
        } catch (e) {
          await fingers.lift(1);
          if (attempt === 4) throw e;
        }
      }
      const arrow = await fingers.centre("gameAll.games.Rarrow");
      await fingers.press(2, arrow);
      await frames(page);
      await fingers.move(1, at(0.45, 0.4), 4);
      await fingers.lift(2);
      await frames(page);
      const held = await state(page);
      check(held.store.IsClick, "lifting the finger on the bar arrow dropped the key the other finger drags");
      await fingers.lift(1);
      await until(page, "the key let go by its finger, back in the bar", (s) => !s.store.IsClick && s.bar.includes("Key1"));

      // Hidden and shown again, the game asks whether to leave.
      await setHidden(page, true);
      await setHidden(page, false);
      await until(page, "the exit dialog after the page was hidden and shown", (s) => s.overlays.exitDialog);
      await context.close();
    },
  },
  {
    name: "escapeRoom.run plays the whole game to \"cong\" with the desktop's state lines",
    async run({ browser, server }) {
      const context = await browser.newContext(phone);
      const page = await openGame(context, server.url);
      const desktop = runDesktop(wholeGame);
      fs.rmSync(desktop.folder, { recursive: true });
      check(desktop.status === 0, `the desktop's run ended with status ${desktop.status}`);
      const web = await page.evaluate((text) => window.escapeRoom.run(text, { size: "1280x768" }), wholeGame);
      check(web.status === 0, `the page's run ended with status ${web.status}: ${web.lines.slice(-3).join(" | ")}`);
      check(web.lines.length === desktop.lines.length,
        `the page printed ${web.lines.length} lines, the desktop ${desktop.lines.length}`);
      desktop.lines.forEach((line, i) => check(web.lines[i] === line,
        `line ${i + 1} differs:\n  page:    ${web.lines[i]}\n  desktop: ${line}`));
      check(web.lines.some((l) => JSON.parse(l).screen === "cong"), "no state line on \"cong\"");
      // The game it ran stays on the page, live: its clock moves on.
      const after = await state(page);
      check(after.screen === JSON.parse(web.lines.at(-1)).screen, "the page's game is not the one the run left");
      await context.close();
    },
  },
  {
    name: "escapeRoom.run reports its shots and a bad command, and refuses options it does not know",
    async run({ browser, server }) {
      const context = await browser.newContext({ viewport: { width: 640, height: 400 } });
      const page = await openGame(context, server.url);
      const r = await page.evaluate(() => window.escapeRoom.run("frames 3\nshot a.png\nstate\nbogus 1\nstate\n", { size: "320x200" }));
      check(r.status === 1, `a bad command ends the run with status 1, not ${r.status}`);
      check(r.lines.length === 2 && JSON.parse(r.lines[0]).screen === "start",
        `the lines before the bad command, then its message: ${JSON.stringify(r.lines)}`);
      check(r.lines[1] === "script:4: unknown command \"bogus\"", `the message: ${r.lines[1]}`);
      const png = r.shots["a.png"];
      check(typeof png === "string" && png.startsWith("data:image/png;base64,"), "no PNG data URL under a.png");
      const size = await page.evaluate(async (src) => {
        const img = new Image();
        img.src = src;
        await img.decode();
        return `${img.width}x${img.height}`;
      }, png);
      check(size === "320x200", `the shot is ${size}, not the run's 320x200`);
      for (const options of [{ size: "0x10" }, { size: "big" }, { speed: 2 }, { framelog: true }]) {
        const refused = await page.evaluate((o) => window.escapeRoom.run("state\n", o).then(() => null, (e) => e.message), options);
        check(refused && refused.startsWith("escapeRoom.run: "), `${JSON.stringify(options)} was not refused`);
      }
      await context.close();
    },
  },
  {
    name: "escapeRoom.run's frameLog is the desktop's --frame-log: the fill, then each drawn frame's number, pixels and view",
    async run({ browser, server }) {
      const context = await browser.newContext({ viewport: { width: 640, height: 400 } });
      const page = await openGame(context, server.url);
      const script = "frames 3\ntap gameAll.playbtn\nwait 300\ntap gameAll.skipbtn\nwait 3000\n" +
        "tap gameAll.games.rightbtn\nwait 300\nwait 1500\nstate\n";
      const desktop = runDesktop(script, ["--size", "640x384", "--frame-log", "frames.log"]);
      const desktopLog = fs.readFileSync(path.join(desktop.folder, "frames.log"), "utf8").split("\n").filter((l) => l);
      fs.rmSync(desktop.folder, { recursive: true });
      check(desktop.status === 0, `the desktop's run ended with status ${desktop.status}`);
      const web = await page.evaluate((text) => window.escapeRoom.run(text, { size: "640x384", frameLog: true }), script);
      check(web.status === 0, `the page's run ended with status ${web.status}: ${web.lines.join(" | ")}`);
      check(Array.isArray(web.frameLog), `no frameLog in the answer: ${Object.keys(web).join(", ")}`);
      const fill = /^fill ([0-9]+\.[0-9]+)$/.exec(web.frameLog[0]);
      check(fill && Number(fill[1]) > 0, `the first line is no plain fill: ${web.frameLog[0]}`);
      // A frame's time is the page's own; its number, pixels and view are the desktop's.
      const frames = (log) => log.slice(1).map((line) => {
        const [n, ms, pixels, view, ...rest] = line.split(" ");
        check(rest.length === 0 && Number(ms) >= 0, `not a frame's line: ${line}`);
        return `${n} ${pixels} ${view}`;
      });
      const onPage = frames(web.frameLog), onDesktop = frames(desktopLog);
      check(onPage.length > 2 && onPage[0] === `1 ${640 * 384} -`, `the first frame: ${onPage[0]}`);
      check(onPage.some((f) => f.endsWith(` ${640 * 384} f1`)), `no whole frame of "f1": ${onPage.join(" | ")}`);
      check(onPage.join("\n") === onDesktop.join("\n"),
        `the frames differ:\n  page:    ${onPage.join(" | ")}\n  desktop: ${onDesktop.join(" | ")}`);
      check(JSON.parse(web.lines[0]).view === "f1", `the run did not end on "f1": ${web.lines[0]}`);
      const plain = await page.evaluate(() => window.escapeRoom.run("frames 3\n"));
      check(plain.status === 0 && plain.frameLog === undefined, "a run without the option has a frameLog");
      await context.close();
    },
  },
  {
    name: "reloaded with the network off, the page still reaches the start screen and plays",
    async run({ browser, server }) {
      const context = await browser.newContext(phone);
      const page = await openGame(context, server.url);
      // Whatever the page keeps for later visits has had its first visit to settle in.
      await page.evaluate(() => navigator.serviceWorker && navigator.serviceWorker.ready ?
        Promise.race([navigator.serviceWorker.ready, new Promise((r) => setTimeout(r, 5000))]) : null);
      await context.setOffline(true);
      try {
        await page.reload();
      } catch (e) {
        throw new Error(`the page did not load offline: ${e.message.split("\n")[0]}`);
      }
      await page.waitForFunction(() => window.escapeRoom && window.escapeRoom.ready, null, { timeout: 60000 })
        .catch(() => { throw new Error("offline, the start screen was never shown"); });
      const r = await page.evaluate(() => window.escapeRoom.run(
        "frames 3\ntap gameAll.playbtn\ntap gameAll.skipbtn\nwait 2600\nstate\n"));
      check(r.status === 0 && JSON.parse(r.lines[0]).screen === "game", `offline, the game did not start: ${r.lines.join(" | ")}`);
      await context.close();
    },
  },
  ...httpTests,
  ...pageTests,
  ...deviceTests,
];

// A script run that waits for the network (paced_run.mjs).
tests.push(...pacedRunTests);
