// The page's budgets in headless chromium, each a figure against its limit, printed in one run:
// what a first visit transfers (gzip, as server.mjs sends it), the time to the start screen's
// first frame against the minimal page (build-web/baseline, make web-baseline), the
// WebAssembly memory at its peak through the whole playthrough on a phone, a full frame
// of the busiest view against a plain fill in the same page, and every frame of each view
// change over all 38 views walked twice on a phone (build/view_walk, make build), in plain
// fills. Exit status 1 when one is over.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { launch, openGame, phone } from "./browser.mjs";
import { root } from "./desktop.mjs";
import { serve } from "./server.mjs";

const kTransferLimit = 4e6; // bytes
const kStartLimit = 1.5; // times the minimal page
const kHeapLimit = 128 * 2 ** 20; // bytes
const kFrameLimit = 3; // times a plain fill
const kViewChangeLimit = 30; // times a plain fill, every frame of a view change
const kStartRuns = 7;

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const results = [];
function report(name, figure, limit, unit, detail) {
  const ok = figure <= limit;
  results.push(ok);
  console.log(`${ok ? "ok  " : "OVER"}  ${name}: ${figure.toFixed(unit === "B" ? 0 : 2)} ${unit}` +
    ` (limit ${limit} ${unit})${detail ? "; " + detail : ""}`);
}

const game = await serve(path.join(root, "build-web/dist"));
const baselineDir = path.join(root, "build-web/baseline");
if (!fs.existsSync(path.join(baselineDir, "index.html"))) throw new Error("no build-web/baseline (make web-baseline)");
const baseline = await serve(baselineDir);
const browser = await launch();

// A first visit: everything the page asks for until its start screen shows and the network rests.
{
  const context = await browser.newContext(phone);
  const before = game.bytesSent();
  const page = await openGame(context, game.url);
  await page.waitForLoadState("networkidle");
  report("first visit transfers", game.bytesSent() - before, kTransferLimit, "B", "gzip");
  await context.close();
}

// Navigation to the first frame: the game's start screen against the minimal page's one frame,
// alternating, each in a fresh context.
{
  const firstFrame = async (server, isGame) => {
    const context = await browser.newContext(phone);
    await context.addInitScript(() => {
      const put = CanvasRenderingContext2D.prototype.putImageData;
      CanvasRenderingContext2D.prototype.putImageData = function () {
        put.apply(this, arguments);
        if (window.firstPutAt === undefined) window.firstPutAt = performance.now();
      };
    });
    const page = await context.newPage();
    await page.goto(server.url);
    const ms = isGame
      ? await page.waitForFunction(() => window.escapeRoom && window.escapeRoom.ready && window.escapeRoom.readyAt, null, { timeout: 60000 }).then((h) => h.jsonValue())
      : await page.waitForFunction(() => window.firstPutAt, null, { timeout: 60000 }).then((h) => h.jsonValue());
    await context.close();
    return ms;
  };
  const games = [], mins = [];
  for (let i = 0; i < kStartRuns; ++i) {
    mins.push(await firstFrame(baseline, false));
    games.push(await firstFrame(game, true));
  }
  report("start screen's first frame / minimal page's", median(games) / median(mins), kStartLimit, "x",
    `medians of ${kStartRuns}: ${median(games).toFixed(0)} ms against ${median(mins).toFixed(0)} ms`);
}

// The whole playthrough on a phone, every frame drawn: the memory only grows, so its size after
// is its peak.
const wholeGame = fs.readFileSync(path.join(root, "tests/e2e/whole_game.txt"), "utf8");
{
  const context = await browser.newContext(phone);
  const page = await openGame(context, game.url);
  const t0 = Date.now();
  const r = await page.evaluate((text) => window.escapeRoom.run(text, { draw: true }), wholeGame);
  const seconds = (Date.now() - t0) / 1000;
  if (r.status !== 0) throw new Error(`the playthrough ended with status ${r.status}: ${r.lines.slice(-2).join(" | ")}`);
  const stage = await page.evaluate(() => [document.getElementById("canvas").width, document.getElementById("canvas").height]);
  report("WebAssembly memory at its peak through the playthrough", await page.evaluate(() => window.escapeRoom.heapBytes()) / 2 ** 20,
    kHeapLimit / 2 ** 20, "MiB", `stage ${stage.join(" x ")}, the run took ${seconds.toFixed(1)} s`);
  await context.close();
}

// A full frame of each wall and of the busiest close-ups at the page's size, against a plain
// fill: the slowest view's ratio.
{
  const context = await browser.newContext(phone);
  const page = await openGame(context, game.url);
  const enter = "frames 3\ntap gameAll.playbtn\ntap gameAll.skipbtn\nwait 2600\n";
  const views = {
    main: "", f1: "tap gameAll.games.rightbtn\nwait 1000\n",
    f2: "tap gameAll.games.rightbtn\nwait 1000\ntap gameAll.games.rightbtn\nwait 1000\n",
    f3: "tap gameAll.games.rightbtn\nwait 1000\n".repeat(3),
    "the cupboard open": "tap gameAll.games.mv1\ntap gameAll.games.@Symbol7copy_342.Move1\nwait 1500\n",
  };
  let busiest = null;
  for (const [name, steps] of Object.entries(views)) {
    const r = await page.evaluate((text) => window.escapeRoom.run(text), enter + steps);
    if (r.status !== 0) throw new Error(`reaching ${name}: status ${r.status}: ${r.lines.join(" | ")}`);
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    const f = await page.evaluate(() => window.escapeRoom.benchFrame(30));
    if (!busiest || f.frameMs > busiest.frameMs) busiest = { ...f, name };
  }
  report("full frame of the busiest view / plain fill", busiest.frameMs / busiest.fillMs, kFrameLimit, "x",
    `${busiest.name} at ${busiest.width} x ${busiest.height}: ${busiest.frameMs.toFixed(2)} ms against ${busiest.fillMs.toFixed(3)} ms`);
  await context.close();
}

// The walk of all 38 views twice, each tap followed by a pause of 300 ms, played by run's
// frameLog on a phone. A view change is the first frame that shows a view other than the frame
// before it, and every frame that follows it on the next frame of the clock, until the game
// rests; its view is a first visit if no frame before showed it.
{
  const walk = execFileSync(path.join(root, "build/view_walk"), { encoding: "utf8", maxBuffer: 64 << 20 });
  const context = await browser.newContext(phone);
  const page = await openGame(context, game.url);
  const r = await page.evaluate((text) => window.escapeRoom.run(text, { frameLog: true }), walk);
  if (r.status !== 0) throw new Error(`the walk ended with status ${r.status}: ${r.lines.slice(-2).join(" | ")}`);
  const fillMs = Number(r.frameLog[0].split(" ")[1]);
  const frames = r.frameLog.slice(1).map((line) => {
    const [n, ms, , view] = line.split(" ");
    return { n: Number(n), ms: Number(ms), view };
  });
  const first = [], again = [];
  const shown = new Set();
  let into = null;
  frames.forEach((f, i) => {
    const before = frames[i - 1];
    if (before && f.view !== before.view && f.view !== "-") into = shown.has(f.view) ? again : first;
    else if (!(into && before && f.n <= before.n + 1)) into = null;
    if (into) into.push(f.ms / fillMs);
    shown.add(f.view);
  });
  const stage = await page.evaluate(() => [document.getElementById("canvas").width, document.getElementById("canvas").height]);
  for (const [name, fills] of [["first visits", first], ["revisits", again]])
    report(`view-change frames, ${name}, the worst / plain fill`, Math.max(...fills), kViewChangeLimit, "x",
      `median ${median(fills).toFixed(1)} over ${fills.length} frames at ${stage.join(" x ")}, a fill ${fillMs.toFixed(3)} ms`);
  await context.close();
}

await browser.close();
await game.close();
await baseline.close();
process.exit(results.every(Boolean) ? 0 : 1);
