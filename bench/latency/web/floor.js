// The browser's floor for the latency bench: a bare page that answers a
// press in its pointerdown handler. An AudioContext made at load with the
// interactive latency (the first press lets it run) starts a buffer of a tone
// there, and the top-left corner of a canvas laid out as the game's is drawn
// white; a release stops the tone and blacks the corner out. With ?tone the
// tone plays from the first press on without a break: a dropout shows as
// silence in it.
"use strict";

const RATE = 44100;
const LEVEL = 0.2;
const HALF_PERIOD = 50; // a square wave at 441 Hz never sits at zero
const CORNER = { width: 200, height: 22 }; // where the game's figure stands

const continuous = new URLSearchParams(location.search).has("tone");
const canvas = document.getElementById("screen");
canvas.width = Math.floor(innerWidth) - 20;
canvas.height = 100;
const drawing = canvas.getContext("2d", { alpha: false });
const audio = new AudioContext({ latencyHint: "interactive" });

const tone = audio.createBuffer(1, RATE, RATE);
tone.getChannelData(0).forEach((_, i, samples) => {
  samples[i] = Math.floor(i / HALF_PERIOD) % 2 === 0 ? LEVEL : -LEVEL;
});
let playing = null;

function show(pressed) {
  drawing.fillStyle = "#000";
  drawing.fillRect(0, 0, canvas.width, canvas.height);
  if (!pressed) return;
  drawing.fillStyle = "#fff";
  drawing.fillRect(0, 0, CORNER.width, CORNER.height);
}

function startTone() {
  if (audio.state !== "running") audio.resume();
  playing?.stop();
  playing = audio.createBufferSource();
  playing.buffer = tone;
  playing.loop = true;
  playing.connect(audio.destination);
  playing.start();
}

addEventListener("pointerdown", (event) => {
  if (event.button !== 0) return;
  if (!continuous || !playing) startTone();
  show(true);
});
addEventListener("pointerup", (event) => {
  if (event.button !== 0) return;
  if (!continuous) playing?.stop();
  show(false);
});
show(false);
