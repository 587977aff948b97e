// Starts the game on the page: makes the kit, hands it to the compiled game
// as Module.kit, loads the game, and lets the service worker keep the site
// for playing offline.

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

const game = document.createElement("script");
game.src = "quimbleroo.js";
game.onerror = () => failed("quimbleroo.js did not load.");
document.body.append(game);

if ("serviceWorker" in navigator) {
  navigator.serviceWorker.register("sw.js").catch((error) => {
    console.warn(`quimbleroo: no offline play: ${error.message ?? error}`);
  });
}
