// Readies the page for the game: makes the kit and hands it to the compiled
// game (quimbleroo.js, which the page runs next) as Module.kit, and lets the
// service worker keep the site for playing offline.

import { createKit } from "./kit.js";

const status = document.getElementById("status");
const kit = createKit({
  canvas: document.getElementById("screen"),
  status,
  fontUrl: "font/quimbleroo.woff",
});

function failed(why) {
  document.documentElement.dataset.game = "failed";
  status.textContent = `Quimbleroo cannot start: ${why}`;
}

globalThis.Module = {
  kit,
  print: (line) => console.log(line),
  printErr: (line) => console.warn(line),
  onAbort: (what) => failed(String(what ?? "the game stopped")),
};

// A script that cannot be had fails on its element; errors do not bubble.
window.addEventListener(
  "error",
  (event) => {
    if (event.target instanceof HTMLScriptElement) failed(`${event.target.src} did not load.`);
  },
  true,
);

if ("serviceWorker" in navigator) {
  navigator.serviceWorker.register("sw.js").catch((error) => {
    console.warn(`quimbleroo: no offline play: ${error.message ?? error}`);
  });
}
