// What the browser kit's C++ side (web_kit.cpp) calls, as emscripten imports.
// Each forwards to the page's kit (kit.js), which the page hands over as
// Module.kit. The three that wait (web_open for the font, web_present for the
// next tick, web_pump while the page is away) suspend the game through
// Asyncify, so that the browser runs between frames. (This emscripten takes
// library functions written as `function`, not as arrows.)
mergeInto(LibraryManager.library, {
  web_screen_width: function () {
    return Module.kit.screenWidth();
  },
  web_set_caption: function (caption) {
    Module.kit.setCaption(UTF8ToString(caption));
  },
  // The kit hands its input on to the C++ side (gameSide), where it is
  // folded into the game's buttons and keys as in every kit (web_kit.cpp),
  // and asks it when the next frame is due. A key's name goes into keyName
  // as UTF-8, cut to whole characters, and ends in a zero; the answer says
  // whether the key plays.
  web_open: function (width, height, background, keyName, keyNameSize) {
    var encoder = new TextEncoder();
    var gameSide = {
      key: function (key, down, repeat, commandKey) {
        var written = encoder.encodeInto(key, HEAPU8.subarray(keyName, keyName + keyNameSize - 1)).written;
        HEAPU8[keyName + written] = 0;
        return _web_key_event(down ? 1 : 0, repeat ? 1 : 0, commandKey ? 1 : 0) === 1;
      },
      mouse: function (buttons) {
        _web_mouse_event(buttons);
      },
      fingers: function (count) {
        _web_fingers_event(count);
      },
      pads: function (buttons) {
        _web_pads_event(buttons);
      },
      inUse: function (inUse) {
        _web_in_use(inUse ? 1 : 0);
      },
      nextFrameDue: function (frameTime) {
        return _web_next_frame_due(frameTime);
      },
    };
    return Asyncify.handleSleep(function (wakeUp) {
      Module.kit.open(width, height, background >>> 0, gameSide).then(wakeUp);
    });
  },
  web_close: function () {
    Module.kit.close();
  },
  web_clear: function () {
    Module.kit.clear();
  },
  web_present: function () {
    Asyncify.handleSleep(function (wakeUp) {
      Module.kit.present(wakeUp);
    });
  },
  web_pump: function () {
    return Asyncify.handleSleep(function (wakeUp) {
      Module.kit.pump(wakeUp);
    });
  },
  web_describe: function (line) {
    Module.kit.describe(UTF8ToString(line));
  },
  web_mute: function (muted) {
    Module.kit.mute(muted !== 0);
  },
  web_load_sound: function (path, bufferCount) {
    return Module.kit.loadSound(UTF8ToString(path), bufferCount);
  },
  web_play_sound: function (handle) {
    return Module.kit.playSound(handle);
  },
  web_text_width: function (text, byteLength) {
    return Module.kit.textWidth(UTF8ToString(text, byteLength));
  },
  web_draw_text: function (x, y, text, byteLength, color) {
    Module.kit.drawText(x, y, UTF8ToString(text, byteLength), color >>> 0);
  },
  web_draw_line: function (x1, y1, x2, y2, color) {
    Module.kit.drawLine(x1, y1, x2, y2, color >>> 0);
  },
});
