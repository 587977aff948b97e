// Finding the browsers and tools the engines run, and running them.

import { accessSync, constants } from "node:fs";
import { delimiter, join } from "node:path";
import { execFile } from "node:child_process";
import { createServer } from "node:net";
import { tmpdir } from "node:os";

// The browsers and the sound server make Unix sockets in folders under the
// temporary folder (Chromium's SingletonSocket in its profile, PulseAudio's
// in services.js), and a socket's path has at most 107 bytes: under a long
// TMPDIR they could not start. Then these tests, and every program they
// start, use /tmp.
const LONGEST_TMPDIR = 48; // leaves room for a folder of its own and a socket's name
if (tmpdir().length > LONGEST_TMPDIR) process.env.TMPDIR = "/tmp";

const isExecutable = (path) => {
  try {
    accessSync(path, constants.X_OK);
    return true;
  } catch {
    return false;
  }
};

// The first of `names` on PATH (or else of `paths`), unless the environment
// variable `override` names one. `hint` says how to get it.
export function findProgram({ override, names = [], paths = [], hint }) {
  if (process.env[override]) return process.env[override];
  const candidates = [
    ...(process.env.PATH ?? "").split(delimiter).flatMap((dir) => names.map((name) => join(dir, name))),
    ...paths,
  ];
  const found = candidates.find(isExecutable);
  if (!found) throw new Error(`no ${names[0] ?? paths[0]} found (${hint}; or set ${override})`);
  return found;
}

// Runs a program to its end; rejects with what it printed on stderr.
export function run(program, args, env = process.env) {
  return new Promise((resolve, reject) => {
    execFile(program, args, { env }, (error, stdout, stderr) =>
      error ? reject(new Error(`${program} ${args.join(" ")}: ${stderr.trim() || error.message}`)) : resolve(stdout),
    );
  });
}

// A TCP port on 127.0.0.1 that nothing listens on at the moment. Another
// process may take it before the caller does: callers try again then.
export async function freePort() {
  const server = createServer();
  await new Promise((resolve, reject) => server.once("error", reject).listen(0, "127.0.0.1", resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
