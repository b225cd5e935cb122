// Debian's chromium, headless, through playwright-core: never a downloaded browser. The
// program is $CHROMIUM or the first chromium on PATH.
import { chromium } from "playwright-core";
import fs from "node:fs";
import path from "node:path";

export function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || "").split(path.delimiter)) {
    for (const name of ["chromium", "chromium-browser"]) {
      const file = path.join(dir, name);
      if (fs.existsSync(file)) return file;
    }
  }
  throw new Error("no chromium on PATH (scripts/install-web-deps browser installs it), or set CHROMIUM");
}

export function launch() {
  const args = ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  return chromium.launch({ executablePath: chromiumPath(), headless: true, args });
}

// The phone of the touch tests: a landscape page of 844 x 390 CSS pixels at 3 device pixels each.
export const phone = { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, hasTouch: true,
  isMobile: true };

export function check(ok, message) {
  if (!ok) throw new Error(message);
}

// The page's address with the game's settings in its query (`{"probe-url": ...}`).
export function withSettings(url, settings) {
  const query = new URLSearchParams(settings).toString();
  return query ? `${url}?${query}` : url;
}

// Opens the page and waits for the start screen. The page's uncaught errors are kept in
// `page.errors`.
export async function openGame(context, url) {
  const page = await context.newPage();
  const problems = [];
  page.errors = problems;
  page.on("pageerror", (e) => problems.push(String(e)));
  await page.goto(url);
  try {
    await page.waitForFunction(() => window.escapeRoom && window.escapeRoom.ready, null,
      { timeout: 60000 });
  } catch (e) {
    throw new Error("the start screen was never shown (escapeRoom.ready stayed false)" +
      (problems.length ? ": " + problems.join("; ") : ""));
  }
  return page;
}

// The page hidden, then shown again: what a phone's home button and return do. Headless
// chromium keeps every page visible whatever the protocol is told (another tab in front, the
// window minimised, the page frozen), so the document's visibility is set and announced as the
// browser would.
export async function setHidden(page, hidden) {
  await page.evaluate((hidden) => {
    const state = hidden ? "hidden" : "visible";
    Object.defineProperty(document, "visibilityState", { configurable: true, get: () => state });
    Object.defineProperty(document, "hidden", { configurable: true, get: () => hidden });
    document.dispatchEvent(new Event("visibilitychange"));
  }, hidden);
}

// The page's `state` line, read.
export async function state(page) {
  return JSON.parse(await page.evaluate(() => window.escapeRoom.state()));
}

// Waits until `test(state)` holds, polling the page's state; fails with `what` and the last state.
export async function until(page, what, test, timeoutMs = 20000) {
  const end = Date.now() + timeoutMs;
  let last;
  for (;;) {
    last = await state(page);
    if (test(last)) return last;
    if (Date.now() > end)
      throw new Error(`${what}: not reached; the game's state: ${JSON.stringify(last).slice(0, 600)}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

// Taps `path` until `test(state)` holds: a tap that lands while the room still slides into a
// view is not taken, as on a phone, so it is tapped again (at most five times).
export async function tapUntil(page, fingers, path, what, test) {
  for (let attempt = 0; attempt < 5; ++attempt) {
    await fingers.tap(path);
    try {
      return await until(page, what, test, 1500);
    } catch (e) {
      if (attempt === 4) throw e;
    }
  }
}

// Lets the page show `n` frames, so that the game has taken the input sent before.
export function frames(page, n = 3) {
  return page.evaluate((n) => new Promise((resolve) => {
    const next = () => (n-- > 0 ? requestAnimationFrame(next) : resolve());
    next();
  }), n);
}
