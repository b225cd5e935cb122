// The game's requests on the page, through the browser's fetch(), against the servers of
// endpoints.mjs: the connectivity probe and the promotion feed end as they do on the desktop,
// and a request the game gives up is stopped in the browser too (its server sees it closed).
import { check, openGame, state, until, withSettings } from "./browser.mjs";
import { within } from "./endpoints.mjs";

const desk = { viewport: { width: 800, height: 480 } };
const probePath = "/amfphp/gateway.php";

// Clicks the instance at `path` until `done()` holds: a click while a panel still slides in is
// not taken, as a tap is not on a phone.
async function clickUntil(page, path, what, done) {
  for (let attempt = 0; attempt < 10; ++attempt) {
    const box = await bounds(page, path);
    if (box) await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
    const end = Date.now() + 1000;
    while (Date.now() < end) {
      if (await done()) return;
      await new Promise((r) => setTimeout(r, 50));
    }
  }
  throw new Error(`${what}: not reached; the game's state: ${JSON.stringify(await state(page)).slice(0, 400)}`);
}

// Plays from the start screen into the room and opens the second category of more games, with
// the mouse on the page's own game, until the feed is asked of the server at `promo`.
async function openList(page, endpoints, promo) {
  const now = async (test) => test(await state(page));
  await clickUntil(page, "gameAll.playbtn", "the story", () => now((s) => s.screen === "how"));
  await clickUntil(page, "gameAll.skipbtn", "the room", () => now((s) => s.screen === "game"));
  await page.waitForFunction((p) => !window.escapeRoom.bounds(p), "gameAll.bLoader", { timeout: 20000 });
  await clickUntil(page, "gameAll.games.speedControl.helpBut", "the help overlay", () => now((s) => s.overlays.help));
  await clickUntil(page, "gameAll.games.HelpMc.mgame", "the categories on the page", async () => {
    const box = await bounds(page, "gameAll.games.catMc.it2");
    return box && box.x >= 0 && box.y >= 0 && box.x + box.width <= 800 && box.y + box.height <= 480;
  });
  await clickUntil(page, "gameAll.games.catMc.it2", "the feed asked for",
    async () => endpoints.requests(promo).length > 0);
}

const bounds = (page, path) => page.evaluate((p) => window.escapeRoom.bounds(p), path);
const firstIcon = "gameAll.games.moreMc.refMc1.holder1";
const loading = "gameAll.games.moreMc.loadingMc";

// The request under `base` closed by the browser before its server had sent it all.
async function closedEarly(endpoints, base, what) {
  const request = await endpoints.request(base);
  const ended = await within(request.ended, 20000, `${what}: the browser never let go of it`);
  check(ended === "closed early", `${what}: the server sent it whole`);
}

// The list as a failed feed leaves it: no icon, the loading sign still turning.
async function nothingFilled(page, what) {
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  check(!(await bounds(page, firstIcon)), `${what}: an icon was filled in`);
  check(await bounds(page, loading), `${what}: the loading sign is gone`);
}

export const httpTests = [
  {
    name: "the probe ends as the desktop's: answered, not allowed across origins, refused, timed out",
    async run({ browser, server, endpoints }) {
      const refused = await endpoints.refusedOrigin();
      const cases = [
        { what: "answered", base: endpoints.base("ok"), netStatus: 1 },
        { what: "not allowed across origins", base: endpoints.base("nocors"), netStatus: 2 },
        { what: "refused", base: `${refused}/refused/1`, netStatus: 2 },
        { what: "no answer within the time-out", base: endpoints.base("hold"), netStatus: 2, closed: true },
      ];
      for (const c of cases) {
        const context = await browser.newContext(desk);
        const page = await openGame(context, withSettings(server.url,
          { "probe-url": c.base + probePath, "http-timeout-ms": "1500" }));
        const s = await until(page, `${c.what}: the probe's end`, (s) => s.root.netStatus !== 0);
        check(s.root.netStatus === c.netStatus, `${c.what}: netStatus ${s.root.netStatus}, not ${c.netStatus}`);
        if (c.closed) await closedEarly(endpoints, c.base, `${c.what}: the probe`);
        await context.close();
      }
    },
  },
  {
    name: "the connectivity wait holds the room until the probe's status, which ends it while the body still drips",
    async run({ browser, server, endpoints }) {
      const base = endpoints.base("hold");
      const context = await browser.newContext(desk);
      const page = await openGame(context, withSettings(server.url,
        { "probe-url": base + probePath, "http-timeout-ms": "60000" }));
      const r = await page.evaluate(() => window.escapeRoom.run(
        "frames 3\ntap gameAll.playbtn\ntap gameAll.skipbtn\nwait 1000\nstate\n"));
      const s = JSON.parse(r.lines.at(-1));
      check(s.screen === "game" && s.root.netStatus === 0, `not waiting in the room: ${r.lines.at(-1)}`);
      check(await bounds(page, "gameAll.bLoader"), "the connectivity wait is not shown");
      // The run's game asked again (the page's first game went with its request).
      const probes = endpoints.requests(base);
      check(probes.length === 2 && probes[0].state === "closed early" && probes[1].state === "open",
        `the probes: ${JSON.stringify(probes.map((p) => p.state))}`);
      endpoints.release(base);
      await until(page, "the probe's success", (s) => s.root.netStatus === 1);
      await page.waitForFunction((p) => !window.escapeRoom.bounds(p), "gameAll.bLoader", { timeout: 20000 })
        .catch(() => { throw new Error("the connectivity wait stayed after the probe's success"); });
      check(probes[1].state !== "finished", "the dripping body ended");
      await closedEarly(endpoints, base, "the status-only probe");
      await context.close();
    },
  },
  {
    name: "the list of more games: filled from a good feed; a feed over its limit, one that drips, one left behind stop",
    async run({ browser, server, endpoints }) {
      const probe = endpoints.base("ok") + probePath;
      const open = async (promo, timeoutMs = "60000") => {
        const context = await browser.newContext(desk);
        const page = await openGame(context, withSettings(server.url,
          { "probe-url": probe, "promo-server": promo, "http-timeout-ms": timeoutMs }));
        await openList(page, endpoints, promo);
        return { context, page };
      };

      // A good feed fills the list with icons from its server.
      let { context, page } = await open(endpoints.base("ok"));
      await page.waitForFunction((p) => window.escapeRoom.bounds(p), firstIcon, { timeout: 20000 })
        .catch(() => { throw new Error("a good feed filled no icon"); });
      await context.close();

      // Over 2 MB: the browser stops reading, and nothing is filled.
      let base = endpoints.base("big");
      ({ context, page } = await open(base));
      await closedEarly(endpoints, base, "a feed over its limit");
      await nothingFilled(page, "a feed over its limit");
      await context.close();

      // A body that never ends is cut at the time-out.
      base = endpoints.base("drip");
      ({ context, page } = await open(base, "1500"));
      await closedEarly(endpoints, base, "a feed that drips past the time-out");
      await nothingFilled(page, "a feed that drips past the time-out");
      await context.close();

      // Closing the list gives up its feed, and the browser stops the transfer.
      base = endpoints.base("hold");
      ({ context, page } = await open(base));
      const feed = await endpoints.request(base);
      check(feed.state === "open", `the feed ended before the list was closed: ${feed.state}`);
      const close = await bounds(page, "gameAll.games.moreMc.closeBtn");
      check(close, "the list's close button is not on the page");
      await page.mouse.click(close.x + close.width / 2, close.y + close.height / 2);
      await closedEarly(endpoints, base, "the feed of a closed list");
      check((await state(page)).screen === "game", "the game left the room");
      await context.close();
    },
  },
  {
    name: "a script run opens the list of more games while its icons come, and the page's game goes on",
    async run({ browser, server, endpoints }) {
      const promo = endpoints.base("ok");
      const context = await browser.newContext(desk);
      const page = await openGame(context, withSettings(server.url,
        { "probe-url": promo + probePath, "promo-server": promo }));
      const script = ["frames 3", "tap gameAll.playbtn", "tap gameAll.skipbtn", "wait 2600",
        "tap gameAll.games.speedControl.helpBut", "tap gameAll.games.HelpMc.mgame", "wait 200",
        "tap gameAll.games.catMc.it2", "wait 500", "state"].join("\n");
      const r = await page.evaluate((t) => window.escapeRoom.run(t), script);
      check(r.status === 0, `the run ended with status ${r.status}: ${r.lines.join(" | ")}`);
      check(page.errors.length === 0, `the page failed: ${page.errors.join("; ")}`);
      // The icons still on their way when the run ended arrive in the live game.
      await page.waitForFunction((p) => window.escapeRoom.bounds(p), firstIcon, { timeout: 20000 })
        .catch(() => { throw new Error("no icon came after the run: " + page.errors.join("; ")); });
      check((await state(page)).screen === "game", "the live game left the room");
      await context.close();
    },
  },
];
