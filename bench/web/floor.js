// The benchmark's floor: the game's canvas, (innerWidth - 20) x 100 CSS
// pixels with a device-resolution backing store, cleared to black on every
// animation frame, and a line of text drawn on it in the first, as the game's
// first title frame draws one. Whatever the browser spends on this page, the
// game spends too; the benchmark weighs the game against it.
const canvas = document.getElementById("screen");
const cssWidth = innerWidth - 20;
const cssHeight = 100;
canvas.style.width = `${cssWidth}px`;
canvas.style.height = `${cssHeight}px`;
canvas.width = Math.round(cssWidth * devicePixelRatio);
canvas.height = Math.round(cssHeight * devicePixelRatio);
const context = canvas.getContext("2d", { alpha: false }); // as the game's
let first = true;

function frame() {
  context.fillStyle = "#000";
  context.fillRect(0, 0, canvas.width, canvas.height);
  if (first) {
    // A system font: the floor has no font of its own to load.
    context.font = `${16 * devicePixelRatio}px sans-serif`;
    context.fillStyle = "#fff";
    context.fillText("Quimbleroo", 0, 16 * devicePixelRatio);
    first = false;
  }
  requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
