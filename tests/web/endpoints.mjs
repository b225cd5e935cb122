// The servers the game talks to (the probe, the promotion feed and its icons, the app-list and
// rating pages), on 127.0.0.1 beside the page's server: another port, so another origin, and
// each answer says whether the page may read it, as a real server's would. Each test takes a
// base address of its own with the behaviour it wants (`base("ok")`); every request under it is
// kept with how it ended: answered to the end, or closed by the browser before.
import http from "node:http";

const kDripMs = 100; // a byte of a dripping body this often
const kBigBytes = 64 << 20; // a body well over every limit of the game, more than any buffer holds

// What a path of a good server answers: the feed lists ten games whose icons are under `base`.
function goodBody(base, path, icon) {
  if (path.endsWith("/admin/new_xmlview.php")) {
    let x = "<games><Dress_up_Game>";
    for (let i = 1; i <= 10; ++i)
      x += `<data><game_name>Game ${i}</game_name><icon>${base}/icons/${i}.png</icon>` +
        `<goole_play_link>https://store.test/${i}</goole_play_link><id>${i}</id></data>`;
    return { type: "text/xml", body: x + "</Dress_up_Game></games>" };
  }
  if (path.endsWith(".png")) return { type: "image/png", body: icon };
  if (path.endsWith(".html"))
    return { type: "text/html", body: "<!doctype html><title>apps</title><h1 id=apps>More apps</h1>" };
  return { type: "text/plain", body: "ok" };
}

// The behaviours, by the first segment of the path:
//   ok      the good answer, readable by the page;
//   nocors  the same, without leave for another origin to read it;
//   drip    a status, then a body a byte at a time that never ends;
//   hold    nothing until the test releases the base, then as drip;
//   big     the good answer followed by padding, 64 MB in all.
export async function serveEndpoints(icon) {
  const log = []; // {url, base, state: "open" | "finished" | "closed early", ended: Promise}
  const waiters = [];
  const held = new Map(); // base -> what releases its requests
  let made = 0;

  const drip = (res) => {
    res.writeHead(200, { "Content-Type": "text/plain", "Access-Control-Allow-Origin": "*" });
    res.flushHeaders();
    const timer = setInterval(() => res.write("x"), kDripMs);
    res.on("close", () => clearInterval(timer));
  };

  const server = http.createServer((req, res) => {
    const [, behaviour, n] = req.url.split("/");
    const base = `${origin}/${behaviour}/${n}`;
    const path = req.url.slice(base.length - origin.length).split("?")[0];
    const entry = { url: req.url, base, state: "open" };
    entry.ended = new Promise((resolve) => res.on("close", () => {
      entry.state = res.writableFinished ? "finished" : "closed early";
      resolve(entry.state);
    }));
    log.push(entry);
    for (const w of waiters.splice(0)) (w.base === base ? w.resolve(entry) : waiters.push(w));
    const cors = behaviour === "nocors" ? {} : { "Access-Control-Allow-Origin": "*" };
    const good = goodBody(base, path, icon);
    switch (behaviour) {
    case "ok":
    case "nocors":
      res.writeHead(200, { "Content-Type": good.type, ...cors });
      return res.end(good.body);
    case "drip":
      return drip(res);
    case "hold": {
      const go = () => drip(res);
      held.has(base) ? held.get(base).push(go) : held.set(base, [go]);
      return;
    }
    case "big": {
      res.writeHead(200, { "Content-Type": good.type, ...cors });
      let sent = 0;
      const pad = Buffer.alloc(64 << 10, 0x20);
      const more = () => {
        while (sent < kBigBytes && !res.destroyed) {
          const piece = sent === 0 ? Buffer.from(good.body) : pad;
          sent += piece.length;
          if (!res.write(piece)) return res.once("drain", more);
        }
        if (!res.destroyed) res.end();
      };
      return more();
    }
    default:
      res.writeHead(404, cors);
      return res.end();
    }
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const origin = `http://127.0.0.1:${server.address().port}`;

  return {
    origin,
    // A fresh base address whose requests get `behaviour`.
    base: (behaviour) => `${origin}/${behaviour}/${++made}`,
    // Every request under `base` so far.
    requests: (base) => log.filter((e) => e.base === base),
    // The first request under `base`, once it comes.
    request(base, timeoutMs = 20000) {
      const seen = log.find((e) => e.base === base);
      if (seen) return Promise.resolve(seen);
      return within(new Promise((resolve) => waiters.push({ base, resolve })), timeoutMs,
        `no request came to ${base}`);
    },
    // The held requests under `base` get their status, and a body that drips.
    release(base) {
      for (const go of held.get(base) || []) go();
      held.set(base, []);
    },
    // The origin of a port where nothing listens: every request to it is refused.
    async refusedOrigin() {
      const spare = http.createServer();
      await new Promise((resolve) => spare.listen(0, "127.0.0.1", resolve));
      const port = spare.address().port;
      await new Promise((resolve) => spare.close(resolve));
      return `http://127.0.0.1:${port}`;
    },
    close: () => new Promise((resolve) => { server.closeAllConnections(); server.close(resolve); }),
  };
}

// `promise`, or a failure saying `what` once `ms` have gone by without it.
export function within(promise, ms, what) {
  let timer;
  return Promise.race([promise, new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what} (waited ${ms / 1000} s)`)), ms);
  })]).finally(() => clearTimeout(timer));
}
