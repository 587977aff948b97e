// Keeps the whole site so that, once visited, the game loads and plays
// offline. The build writes its hash and file list below; a new build is a
// new cache, and the old one is dropped once the new one is in place.
const BUILD = "@BUILD@";
const FILES = [@FILES@];
const CACHE = `quimbleroo-${BUILD}`;

self.addEventListener("install", (event) => {
  // A file that cannot be had (a voice left out, say) is not kept; the rest is.
  event.waitUntil(
    caches
      .open(CACHE)
      .then((cache) => Promise.all(FILES.map((file) => cache.add(file).catch(() => {}))))
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) => Promise.all(names.filter((name) => name !== CACHE).map((name) => caches.delete(name))))
      .then(() => self.clients.claim()),
  );
});

self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET") return;
  event.respondWith(
    caches.open(CACHE).then(async (cache) => (await cache.match(event.request, { ignoreSearch: true })) ?? fetch(event.request)),
  );
});
