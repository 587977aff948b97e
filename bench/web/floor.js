// The benchmark's floor: the game's canvas, (innerWidth - 20) x 100 CSS
// pixels with a device-resolution backing store, cleared to black on every
// animation frame. Whatever the browser spends on this page, the game spends
// too; the benchmark weighs the game against it.
const canvas = document.getElementById("screen");
const cssWidth = innerWidth - 20;
const cssHeight = 100;
canvas.style.width = `${cssWidth}px`;
canvas.style.height = `${cssHeight}px`;
canvas.width = Math.round(cssWidth * devicePixelRatio);
canvas.height = Math.round(cssHeight * devicePixelRatio);
const context = canvas.getContext("2d", { alpha: false }); // as the game's

function frame() {
  context.fillStyle = "#000";
  context.fillRect(0, 0, canvas.width, canvas.height);
  requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
