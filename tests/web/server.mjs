// A static server of one folder on 127.0.0.1, as a web server sends the page: gzip for a
// client that takes it, the types a browser needs. It counts the bytes it sends, so a test
// can tell what a visit transferred. `/slow?ms=N` answers "ok" after N milliseconds.
import http from "node:http";
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import crypto from "node:crypto";

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".json": "application/json",
  ".webmanifest": "application/manifest+json",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".png": "image/png",
  ".svg": "image/svg+xml",
  ".css": "text/css; charset=utf-8",
};

export async function serve(folder) {
  const root = path.resolve(folder);
  const zipped = new Map(); // file -> its gzip body, made once
  let sent = 0;
  const server = http.createServer((req, res) => {
    const address = new URL(req.url, "http://localhost");
    // A slow answer (`/slow?ms=300`): a probe the game waits for while a script runs.
    if (address.pathname === "/slow") {
      const ms = Math.min(Number(address.searchParams.get("ms")) || 0, 10000);
      setTimeout(() => {
        res.writeHead(200, { "Content-Type": "text/plain", "Cache-Control": "no-store" });
        res.end("ok");
      }, ms);
      return;
    }
    let name = decodeURIComponent(address.pathname);
    if (name.endsWith("/")) name += "index.html";
    const file = path.join(root, path.normalize(name));
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404, { "Content-Type": "text/plain" });
      res.end("not found");
      return;
    }
    let body = fs.readFileSync(file);
    // Validators, as any static server gives them: a client that holds the file is told it
    // has not changed (304) instead of being sent it again.
    const etag = '"' + crypto.createHash("sha1").update(body).digest("hex") + '"';
    const headers = {
      "Content-Type": types[path.extname(file)] || "application/octet-stream",
      "Cache-Control": "no-cache",
      ETag: etag,
      Vary: "Accept-Encoding",
    };
    if (req.headers["if-none-match"] === etag) {
      res.writeHead(304, headers);
      res.end();
      return;
    }
    if (/\bgzip\b/.test(req.headers["accept-encoding"] || "")) {
      if (!zipped.has(file)) zipped.set(file, zlib.gzipSync(body, { level: 9 }));
      body = zipped.get(file);
      headers["Content-Encoding"] = "gzip";
    }
    headers["Content-Length"] = body.length;
    res.writeHead(200, headers);
    if (req.method === "HEAD") return res.end();
    sent += body.length;
    res.end(body);
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    bytesSent: () => sent,
    close: () => new Promise((resolve) => { server.closeAllConnections(); server.close(resolve); }),
  };
}
