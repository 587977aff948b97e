// What a browser needs from the machine and a headless test run lacks: an
// X server, and a sound server for its audio to go to (nowhere). Each test
// file starts its own, so that files run side by side; all are ended when
// the test process exits, however it does.

import { spawn } from "node:child_process";
import { statSync } from "node:fs";
import { mkdtemp, rm } from "node:fs/promises";
import { connect } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { sleep } from "../programs.js";

export const START_MS = 20_000;

const children = new Set();
process.on("exit", () => {
  for (const child of children) child.kill();
});

// A child process that is ended with the tests; `stderrText` keeps what it said.
export function startProcess(program, args, options) {
  const child = spawn(program, args, options);
  children.add(child);
  child.on("exit", () => children.delete(child));
  child.stderrText = "";
  child.stderr?.on("data", (chunk) => (child.stderrText += chunk));
  return child;
}

export function stopProcess(child) {
  if (!child || child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  const exited = new Promise((resolve) => child.once("exit", resolve));
  child.kill();
  return exited;
}

// Resolves as `ready` does, or fails if `child` ends or START_MS go by first.
async function startedWithin(ready, child, what) {
  let timer;
  let onExit;
  try {
    return await Promise.race([
      ready,
      new Promise((_, reject) => {
        timer = setTimeout(() => reject(new Error(`waited ${START_MS / 1000} s for ${what} to start`)), START_MS);
        onExit = (code) => reject(new Error(`${what} ended (${code}): ${child.stderrText.trim()}`));
        child.once("exit", onExit);
      }),
    ]);
  } finally {
    clearTimeout(timer);
    child.off("exit", onExit);
  }
}

// Xvfb on a display number it picks itself (-displayfd), kept up between
// clients (-noreset), as tests/e2e/lib.sh starts it. `screen` is WxHxDEPTH.
export async function startXvfb(screen) {
  const xvfb = startProcess("Xvfb", ["-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"], {
    stdio: ["ignore", "ignore", "pipe", "pipe"],
  });
  const written = new Promise((resolve) => {
    let text = "";
    xvfb.stdio[3].on("data", (chunk) => {
      text += chunk;
      if (text.includes("\n")) resolve(`:${text.trim()}`);
    });
  });
  const display = await startedWithin(written, xvfb, "Xvfb");
  return { display, stop: () => stopProcess(xvfb) };
}

const accepts = (socket) =>
  new Promise((resolve) => {
    const client = connect(socket, () => {
      client.end();
      resolve(true);
    });
    client.on("error", () => resolve(false));
  });

// PulseAudio with one sink, a null one, on a socket in a folder of its own;
// `server` is for PULSE_SERVER. Browsers start their audio only with an
// output device, and the page's sound does not run before.
export async function startSoundServer() {
  const dir = await mkdtemp(join(tmpdir(), "quimbleroo-sound-"));
  const socket = join(dir, "native");
  const env = { ...process.env, HOME: dir, XDG_RUNTIME_DIR: dir };
  delete env.DISPLAY;
  const pulse = startProcess(
    "pulseaudio",
    [
      "--daemonize=no",
      "--use-pid-file=no",
      "--exit-idle-time=-1",
      "--disable-shm=yes", // as tests/windows/run_exe.sh says
      "--log-target=stderr",
      "-n", // none of the machine's own configuration
      "--load=module-null-sink sink_name=nowhere",
      `--load=module-native-protocol-unix auth-anonymous=1 socket=${socket}`,
    ],
    { env, stdio: ["ignore", "ignore", "pipe"] },
  );
  const ready = (async () => {
    while (pulse.exitCode === null && !(await accepts(socket))) await sleep(50);
  })();
  const stop = async () => {
    await stopProcess(pulse);
    await rm(dir, { recursive: true, force: true });
  };
  try {
    await startedWithin(ready, pulse, "pulseaudio");
  } catch (error) {
    await stop();
    throw error;
  }
  const server = `unix:${socket}`;
  return { server, stop, record: () => recordSink(server, dir) };
}

// What the null sink plays, recorded from its monitor into a file of raw
// s16le stereo at 44.1 kHz (tests/voice/sound_spans.py reads it) from once
// this resolves on; the sink plays silence while nothing plays. `bytes()`
// says how much has been recorded so far.
async function recordSink(server, dir) {
  const file = join(dir, `recording-${Date.now()}.raw`);
  const recorder = startProcess(
    "parecord",
    ["--raw", "--device=nowhere.monitor", "--format=s16le", "--rate=44100", "--channels=2", "--latency-msec=20", file],
    { env: { ...process.env, PULSE_SERVER: server }, stdio: ["ignore", "ignore", "pipe"] },
  );
  const bytes = () => {
    try {
      return statSync(file).size;
    } catch {
      return 0;
    }
  };
  const recording = (async () => {
    while (recorder.exitCode === null && bytes() === 0) await sleep(20);
  })();
  await startedWithin(recording, recorder, "parecord");
  return { file, bytes, stop: () => stopProcess(recorder) };
}
