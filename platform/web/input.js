// Input for the browser kit: pointer events on the canvas and Escape on the
// page, kept as the kit's two mouse buttons. A mouse gives its own buttons;
// a touch or pen contact is the left button, and a second finger down at the
// same time is the right one, so that a phone player can bring the figure back.

export const LEFT = 1 << 0;
export const RIGHT = 1 << 1;

export function createInput(canvas, { onPress }) {
  let mouse = 0; // buttons of a mouse, as its events report them
  const contacts = new Set(); // touch and pen contacts now down
  let pressedSinceFrame = 0; // so that a tap shorter than a frame is seen
  let pressedThisFrame = 0;
  let escapeHeld = false;
  let escapeTapped = false;
  // A page that has not been told otherwise counts as focused, as a desktop
  // window that never had a focus event does.
  let focused = true;
  const listeners = [];

  const held = () =>
    mouse | (contacts.size >= 1 ? LEFT : 0) | (contacts.size >= 2 ? RIGHT : 0);
  const isActive = () => focused && !document.hidden;

  // Buttons that go down are pressed for at least one frame; a press on a
  // page that is away does not count, a release always does.
  function change(update) {
    const before = held();
    update();
    if (!isActive()) {
      mouse &= before;
      return;
    }
    pressedSinceFrame |= held() & ~before;
  }

  function listen(target, type, handler, options) {
    target.addEventListener(type, handler, options);
    listeners.push(() => target.removeEventListener(type, handler, options));
  }

  function onPointerDown(event) {
    if (!isActive()) return;
    event.preventDefault();
    onPress();
    // So that a release outside the canvas is still seen.
    try {
      canvas.setPointerCapture(event.pointerId);
    } catch {
      // a pointer no longer down (or made up by a script) has nothing to capture
    }
    change(() => {
      if (event.pointerType === "mouse") mouse = event.buttons & (LEFT | RIGHT);
      else contacts.add(event.pointerId);
    });
  }

  // A mouse reports every button on every event: a second button pressed
  // while one is held comes as a move, and a release missed while away is
  // put right by the next event.
  function onPointerMove(event) {
    if (event.pointerType === "mouse") change(() => (mouse = event.buttons & (LEFT | RIGHT)));
  }

  function onPointerEnd(event) {
    change(() => {
      if (event.pointerType === "mouse") mouse = event.buttons & (LEFT | RIGHT);
      else contacts.delete(event.pointerId);
    });
  }

  function onKey(event) {
    if (event.key !== "Escape") return;
    escapeHeld = event.type === "keydown" && isActive();
    if (escapeHeld) escapeTapped = true;
  }

  listen(canvas, "pointerdown", onPointerDown);
  listen(canvas, "pointermove", onPointerMove);
  listen(canvas, "pointerup", onPointerEnd);
  listen(canvas, "pointercancel", onPointerEnd);
  listen(canvas, "lostpointercapture", (event) => {
    if (event.pointerType !== "mouse") contacts.delete(event.pointerId);
  });
  listen(canvas, "contextmenu", (event) => event.preventDefault());
  listen(window, "keydown", onKey);
  listen(window, "keyup", onKey);
  listen(window, "blur", () => (focused = false));
  listen(window, "focus", () => (focused = true));

  return {
    isActive,
    // Called once a frame, by the message pump: the presses since the last
    // call count for the frame to come.
    startFrame() {
      pressedThisFrame = pressedSinceFrame;
      pressedSinceFrame = 0;
      escapeTapped = false;
    },
    mouseButtons: () => held() | pressedThisFrame,
    escapeDown: () => (escapeHeld || escapeTapped ? 1 : 0),
    // Resolves once the page is in use again.
    untilActive() {
      return new Promise((resolve) => {
        const check = () => {
          if (!isActive()) return;
          window.removeEventListener("focus", check);
          document.removeEventListener("visibilitychange", check);
          resolve();
        };
        window.addEventListener("focus", check);
        document.addEventListener("visibilitychange", check);
      });
    },
    close() {
      for (const remove of listeners) remove();
    },
  };
}
