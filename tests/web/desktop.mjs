// The desktop's headless run of a script: build/escape-room --headless --script, in a scratch
// folder (shots land there).
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

export const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), "../..");
export const program = process.env.ESCAPE_ROOM || path.join(root, "build/escape-room");

// {status, lines, folder}: every line printed on stdout, and the folder the shots went into.
export function runDesktop(script, args = []) {
  if (!fs.existsSync(program)) throw new Error(`no ${program}: build the game first (make build)`);
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "escape-room-web-"));
  fs.writeFileSync(path.join(folder, "script.txt"), script);
  let status = 0, out = "";
  try {
    out = execFileSync(program, ["--headless", "--script", "script.txt", ...args],
      { cwd: folder, encoding: "utf8", maxBuffer: 64 << 20 });
  } catch (e) {
    status = e.status;
    out = e.stdout || "";
  }
  return { status, lines: out.split("\n").filter((l) => l !== ""), folder };
}
