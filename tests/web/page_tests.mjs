// The page around the game: the browser's back button, the settings of its address, and the
// saved game in the page's storage.
import { check, openGame, until, withSettings } from "./browser.mjs";

const desk = { viewport: { width: 800, height: 480 } };
const probePath = "/amfphp/gateway.php";

export const pageTests = [
  {
    name: "the browser's back button is the back key, and the page is never left",
    async run({ browser, server }) {
      const context = await browser.newContext(desk);
      const page = await openGame(context, server.url);
      const at = () => page.evaluate(() => ({ url: location.href, length: history.length }));
      const before = await at();
      await page.evaluate(() => history.back());
      await until(page, "the exit dialog after the back button", (s) => s.overlays.exitDialog);
      // A second press dismisses the dialog as continue: the page pushed its entry again.
      await page.evaluate(() => history.back());
      await until(page, "the exit dialog dismissed by the back button", (s) => !s.overlays.exitDialog);
      const after = await at();
      check(after.url === before.url && after.length === before.length,
        `the page moved: ${JSON.stringify(before)} became ${JSON.stringify(after)}`);
      await context.close();
    },
  },
  {
    name: "settings from the address: used as given once decoded; a bad value leaves the game its own",
    async run({ browser, server, endpoints }) {
      // The default probe's server stands in for the game's own.
      const ownProbe = "http://games.escaperoom.example/**";
      for (const c of [
        { what: "a probe address with an escape of its own", bad: false },
        { what: "a time-out that is not a number beside it", bad: true },
      ]) {
        const base = endpoints.base("ok");
        const context = await browser.newContext(desk);
        let ownAsked = 0;
        await context.route(ownProbe, (r) => {
          ++ownAsked;
          return r.fulfill({ status: 200, body: "ok", headers: { "Access-Control-Allow-Origin": "*" } });
        });
        const settings = { "probe-url": `${base}/a%2Fb${probePath}` };
        if (c.bad) settings["http-timeout-ms"] = "abc";
        const page = await openGame(context, withSettings(server.url, settings));
        await until(page, `${c.what}: the probe's end`, (s) => s.root.netStatus !== 0);
        const asked = endpoints.requests(base).map((r) => r.url);
        if (c.bad) {
          check(ownAsked === 1 && asked.length === 0,
            `${c.what}: the game's own probe was asked ${ownAsked} times, the address's ${asked.length}`);
        } else {
          check(ownAsked === 0 && asked.length === 1 && asked[0] === `${base.slice(endpoints.origin.length)}/a%2Fb${probePath}`,
            `${c.what}: the probe went to ${JSON.stringify(asked)} (the game's own: ${ownAsked})`);
        }
        await context.close();
      }
    },
  },
  {
    name: "a run with save keeps the game in the page's storage; reloaded, CONTINUE goes on from it",
    async run({ browser, server }) {
      const context = await browser.newContext(desk);
      let page = await openGame(context, server.url);
      const start = ["frames 3", "tap gameAll.playbtn", "tap gameAll.skipbtn", "wait 2600",
        "tap gameAll.games.mv1", "tap gameAll.games.@Symbol7copy_342.Move1", "wait 500",
        "tap gameAll.games.@Symbol7copy_342.key1", "wait 1500", "state"].join("\n");
      let r = await page.evaluate((t) => window.escapeRoom.run(t, { save: true }), start);
      check(r.status === 0, `the first run ended with ${r.status}: ${r.lines.join(" | ")}`);
      const left = JSON.parse(r.lines.filter((l) => l.startsWith("{")).pop());
      check(left.saved && left.bar.includes("Key1"), `not kept with the key: ${JSON.stringify(left)}`);
      // The page's storage is written behind the game's back: wait until it holds the file.
      await page.waitForFunction(() => new Promise((resolve) => {
        const open = indexedDB.open("/libsdl");
        open.onerror = () => resolve(false);
        open.onsuccess = () => {
          const db = open.result;
          try {
            const get = db.transaction("FILE_DATA", "readonly").objectStore("FILE_DATA")
              .get("/libsdl/EscapeRoom/escape-room/savedgame.json");
            get.onsuccess = () => { db.close(); resolve(!!get.result); };
            get.onerror = () => { db.close(); resolve(false); };
          } catch (e) {
            db.close();
            resolve(false);
          }
        };
      }), null, { timeout: 20000, polling: 200 });
      await page.reload();
      await page.waitForFunction(() => window.escapeRoom && window.escapeRoom.ready, null, { timeout: 60000 });
      const s = JSON.parse(await page.evaluate(() => window.escapeRoom.state()));
      check(s.saved && s.screen === "start", `after the reload: saved ${s.saved} on ${s.screen}`);
      check(await page.evaluate(() => window.escapeRoom.bounds("gameAll.contbtn")), "no CONTINUE on the start screen");
      r = await page.evaluate((t) => window.escapeRoom.run(t, { save: true }),
        "frames 3\ntap gameAll.contbtn\nwait 1000\nstate");
      check(r.status === 0, `the second run ended with ${r.status}: ${r.lines.join(" | ")}`);
      const back = JSON.parse(r.lines.filter((l) => l.startsWith("{")).pop());
      check(back.screen === "game" && back.view === left.view && back.bar.join() === left.bar.join() &&
        back.store.key1_taken, `CONTINUE gave ${JSON.stringify(back).slice(0, 400)}`);
      await context.close();
    },
  },
  {
    name: "the help overlay's hint rings the next thing to tap on the page, and a real tap on it plays on",
    async run({ browser, server }) {
      const context = await browser.newContext(desk);
      const page = await openGame(context, server.url);
      const r = await page.evaluate((t) => window.escapeRoom.run(t), ["frames 3", "tap gameAll.playbtn",
        "tap gameAll.skipbtn", "wait 2600", "tap gameAll.games.speedControl.helpBut", "wait 600",
        "tap gameAll.games.HelpMc.hintBtn", "wait 300", "state"].join("\n"));
      const hint = JSON.parse(r.lines.filter((l) => l.startsWith("{")).pop()).hint;
      check(hint && hint.tap, `no tap hint: ${JSON.stringify(hint)}`);
      // The page's own finger follows the hint: the ring takes no touch, what lies under it does.
      const at = await page.evaluate((p) => window.escapeRoom.bounds(p), hint.tap);
      check(at, `the hint's ${hint.tap} is not on the page`);
      await page.mouse.click(at.x + at.width / 2, at.y + at.height / 2);
      await until(page, "the view the hint led to", (s) => s.view !== "main" && s.hint === null);
      await context.close();
    },
  },
];
