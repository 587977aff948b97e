// Linked into every program of the sanitizer build, never into a shipped one.
//
// At SDL_Quit SDL unloads the libraries it opened itself, the GL stack among
// them (libglvnd, Mesa's EGL and its software driver). LeakSanitizer runs at
// exit, after that: a block such a library still held is reported as leaked
// (its globals are no longer scanned), allocated in "<unknown module>", a name
// no suppression can match. With dlclose doing nothing, every library stays
// loaded to the end, what it still holds counts as reachable, and a real leak
// inside it is reported under the library's own name (see scripts/lsan.supp).
extern "C" int dlclose(void* /*handle*/) {
  return 0;
}
