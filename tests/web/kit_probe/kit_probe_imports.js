// What the browser kit's probe (kit_probe.cpp) calls of its test page.
mergeInto(LibraryManager.library, {
  probe_ready: function () {
    Module.probeReady();
  },
});
