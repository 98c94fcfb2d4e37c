// The page's service worker: keeps the page's files, so that after the
// first visit the page opens and converts with no network. The cache is
// named for the version, so a new release replaces the old files.
const cacheName = 'mcconv-@PROJECT_VERSION@';
const pageFiles = ['./', 'index.html', 'mcconv.js', 'style.css', 'icon.svg', 'manifest.webmanifest'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(cacheName).then((cache) => cache.addAll(pageFiles)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name !== cacheName).map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The network first, so that a new page is seen as soon as it is there; the
// kept copy when there is none.
self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(fetch(event.request)
    .then((response) => {
      if (response.ok) {
        const copy = response.clone();
        caches.open(cacheName).then((cache) => cache.put(event.request, copy));
      }
      return response;
    })
    .catch(() => caches.match(event.request, {ignoreSearch: true})
      .then((kept) => kept || Response.error())));
});
