// escapeRoom.run while a request is in flight: the page plays the script in shares between the
// browser's turns, and the game's time waits for the answer as the desktop's does.
import { execFile } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { openGame, phone } from "./browser.mjs";
import { program } from "./desktop.mjs";

function check(ok, message) {
  if (!ok) throw new Error(message);
}

// The desktop's headless run of `script` with `args`, without holding node's own loop: the
// desktop may be asking the test's server meanwhile.
function runDesktopAlongside(script, args) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "escape-room-web-"));
  fs.writeFileSync(path.join(folder, "script.txt"), script);
  return new Promise((resolve) => {
    execFile(program, ["--headless", "--script", "script.txt", ...args], { cwd: folder, encoding: "utf8" },
      (e, out) => {
        fs.rmSync(folder, { recursive: true });
        resolve({ status: e ? e.code : 0, lines: (out || "").split("\n").filter((l) => l !== "") });
      });
  });
}

export const pacedRunTests = [
  {
    name: "escapeRoom.run waits for the probe in flight as the desktop does",
    async run({ browser, server }) {
      // The probe answers after 300 ms; the script's wait lasts a second of the game's time.
      const probe = `${server.url}slow?ms=300`;
      const script = "state\nwait 1000\nstate\n";
      const context = await browser.newContext(phone);
      const page = await openGame(context, `${server.url}?probe-url=${encodeURIComponent(probe)}`);
      const web = await page.evaluate((text) => window.escapeRoom.run(text, { size: "844x390" }), script);
      const desktop = await runDesktopAlongside(script, ["--size", "844x390", "--probe-url", probe]);
      check(desktop.status === 0, `the desktop's run ended with status ${desktop.status}`);
      check(web.status === 0, `the page's run ended with status ${web.status}: ${web.lines.join(" | ")}`);
      const net = (lines) => lines.map((l) => JSON.parse(l).root.netStatus);
      check(net(desktop.lines).join() === "0,1",
        `on the desktop the probe is not pending then answered: ${net(desktop.lines)}`);
      check(net(web.lines).join() === "0,1",
        `the page's probe was not answered during the wait: netStatus ${net(web.lines)}`);
      web.lines.forEach((line, i) => check(line === desktop.lines[i],
        `line ${i + 1} differs:\n  page:    ${line}\n  desktop: ${desktop.lines[i]}`));
      await context.close();
    },
  },
];
