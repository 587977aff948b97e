// Sound for the browser kit, on Web Audio. A sound is fetched and decoded in
// the background; until it is ready, and for good if it cannot be had (no
// file, an HTTP error, not audio, no Web Audio), playing it does nothing.
//
// Decoding needs no audio output, so an offline context decodes. The context
// that plays is made at the first press: browsers let it play only after a
// gesture anyway, and making one costs milliseconds of start-up (tens, the
// first time a browser starts its audio service).

const DECODE_RATE = 44100; // the voices' own rate

function makeDecoder() {
  const OfflineContextType = globalThis.OfflineAudioContext ?? globalThis.webkitOfflineAudioContext;
  try {
    return OfflineContextType ? new OfflineContextType(1, 1, DECODE_RATE) : null;
  } catch {
    return null;
  }
}

export function createSound() {
  let ContextType = globalThis.AudioContext ?? globalThis.webkitAudioContext;
  let decoder = null; // made once the first file is in, off the start's path
  let context = null;
  const sounds = [];

  async function decode(sound, url) {
    try {
      const response = await fetch(url);
      if (!response.ok) throw new Error(`HTTP ${response.status}`);
      const bytes = await response.arrayBuffer();
      decoder ??= makeDecoder();
      if (!decoder) throw new Error("this browser cannot decode audio");
      sound.buffer = await decoder.decodeAudioData(bytes);
    } catch (error) {
      console.warn(`quimbleroo: ${url} stays silent: ${error.message ?? error}`);
    }
  }

  return {
    // Called from inside the handler of every press, where browsers allow
    // sound to start.
    unlock() {
      if (!context && ContextType) {
        try {
          context = new ContextType();
        } catch {
          ContextType = null; // the page plays silent
        }
      }
      if (context?.state === "suspended") context.resume().catch(() => {});
    },
    // Paths are the game's, with "\" or "/", relative to the page.
    load(path, bufferCount) {
      if (!ContextType) return -1;
      const url = path.replaceAll("\\", "/").replace(/^\.\//, "");
      const voices = new Array(Math.min(Math.max(bufferCount, 1), 8)).fill(null);
      const sound = { buffer: null, voices, next: 0 };
      sounds.push(sound);
      decode(sound, url);
      return sounds.length - 1;
    },
    // Starts the sound's next buffer from the top; once every buffer is
    // playing, the oldest starts over.
    play(handle) {
      const sound = sounds[handle];
      if (!sound?.buffer || !context || context.state === "closed") return -1;
      sound.voices[sound.next]?.stop();
      const voice = context.createBufferSource();
      voice.buffer = sound.buffer;
      voice.connect(context.destination);
      voice.start();
      sound.voices[sound.next] = voice;
      sound.next = (sound.next + 1) % sound.voices.length;
      return 0;
    },
    close() {
      for (const sound of sounds) for (const voice of sound.voices) voice?.stop();
      context?.close().catch(() => {});
    },
  };
}
