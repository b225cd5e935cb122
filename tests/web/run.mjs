// Runs the page's tests in Debian's headless chromium: `node run.mjs [FILTER]` runs those whose
// name holds FILTER. The page is build-web/dist (make web), served with gzip by server.mjs; the
// desktop's runs are build/escape-room (make build); endpoints.mjs stands for the servers the
// game talks to. Exit status 1 when any test fails.
import fs from "node:fs";
import path from "node:path";
import { launch } from "./browser.mjs";
import { root } from "./desktop.mjs";
import { serveEndpoints } from "./endpoints.mjs";
import { serve } from "./server.mjs";
import { tests } from "./tests.mjs";

const filter = process.argv[2] || "";
const dist = path.join(root, "build-web/dist");
const server = await serve(dist);
// The game's servers answer with the page's own icon wherever a picture is asked for.
const endpoints = await serveEndpoints(fs.readFileSync(path.join(dist, "icon-192.png")));
const browser = await launch();
let failed = 0, ran = 0;
for (const test of tests.filter((t) => t.name.includes(filter))) {
  const t0 = Date.now();
  ++ran;
  try {
    await test.run({ browser, server, endpoints });
    console.log(`ok    ${test.name} (${((Date.now() - t0) / 1000).toFixed(1)} s)`);
  } catch (e) {
    ++failed;
    console.log(`FAIL  ${test.name} (${((Date.now() - t0) / 1000).toFixed(1)} s)\n      ${String(e.message).replace(/\n/g, "\n      ")}`);
  }
}
await browser.close();
await server.close();
await endpoints.close();
console.log(`web tests: ${ran - failed} of ${ran} passed`);
process.exit(failed || !ran ? 1 : 0);
