// The page's service worker: after one visit the page opens and runs without the
// network. Every file of the site is kept at the first visit; each request goes to the
// network first (so that a new build is seen at once, and morva.js never runs with
// another build's morva.wasm) and to the kept copy only when the network fails.
'use strict';

const CACHE = 'morva-site';
const FILES = ['./', 'index.html', 'page.js', 'page.css', 'store.js', 'sound.js', 'morva.js', 'morva.wasm',
               'manifest.webmanifest', 'icon.svg'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    try {
      const response = await fetch(request);
      if (response.ok) await cache.put(request, response.clone());
      return response;
    } catch (err) {
      // index.html?program=... is the page itself, whatever the query.
      const kept = await cache.match(request, {ignoreSearch: true});
      if (kept) return kept;
      throw err;
    }
  })());
});
