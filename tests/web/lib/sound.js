// What a browser plays, as its sound server's sink records it (the engine's
// recordSound()), read by tests/voice/sound_spans.py: the stretches of sound
// since a byte of the recording, and how long they sound in all.

import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { fileURLToPath } from "node:url";
import { chargeFor, played, waitForScene } from "./game.js";
import { sleep } from "./programs.js";

const spansScript = fileURLToPath(new URL("../../voice/sound_spans.py", import.meta.url));
const WAIT_MS = 30_000;

// { spans: [{ start, length }] in ms from byte `from`, end: how long the recording runs from there }.
export function soundSince(recording, from) {
  return new Promise((resolve, reject) => {
    execFile("python3", [spansScript, recording.file, String(from)], (error, stdout, stderr) => {
      if (error) return reject(new Error(`sound_spans.py: ${stderr || error.message}`));
      const lines = stdout.trim().split("\n").map((line) => line.split(" "));
      const end = Number(lines.pop()[1]);
      resolve({ spans: lines.map(([start, length]) => ({ start: Number(start), length: Number(length) })), end });
    });
  });
}

export const heardMs = ({ spans }) => spans.reduce((sum, { length }) => sum + length, 0);

// The sound since `from`, once it passes `test`; a wait that runs out says what was heard.
export async function waitForSound(recording, from, test, what) {
  const deadline = Date.now() + WAIT_MS;
  for (;;) {
    const sound = await soundSince(recording, from);
    if (test(sound)) return sound;
    if (Date.now() > deadline) throw new Error(`waited ${WAIT_MS / 1000} s for ${what}; heard ${JSON.stringify(sound)}`);
    await sleep(50);
  }
}

// Silent at the end for `ms`: the last stretch ended that long before the recording's end.
export const silentFor = (ms) => ({ spans, end }) => end - (spans.length ? spans.at(-1).start + spans.at(-1).length : 0) >= ms;

// Runs `body` with the browser's sound recorded from now on.
export async function withRecording(browser, body) {
  const recording = await browser.recordSound();
  try {
    await body(recording);
  } finally {
    await recording.stop();
  }
}

// Muted, a jump from Ready: both voices play, and nothing is heard.
export async function assertSilentJump(page, recording, buttons, what) {
  const from = recording.bytes();
  await chargeFor(page, buttons, 40);
  await waitForScene(page, "landed");
  const muted = await waitForSound(recording, from, ({ end }) => end >= 2500, "2.5 s recorded");
  assert.deepEqual(muted.spans, [], `sound while ${what}`);
  assert.deepEqual((await played(page)).slice(-2), ["charge", "flight"], "the voices played, unheard");
}

// Unmuted, the figure back at Ready and a press: its charge voice is heard.
export async function assertNextChargeHeard(page, recording, buttons, what) {
  await buttons.pressRight();
  await waitForScene(page, "ready");
  await buttons.releaseRight();
  const from = recording.bytes();
  await buttons.pressLeft();
  await waitForSound(recording, from, (sound) => heardMs(sound) >= 100, `the charge voice ${what}`);
  await buttons.releaseLeft();
}
