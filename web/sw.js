// The offline cache: every file of the build is stored at install, and served from the cache from
// then on. The packaging step fills in the build's file list and a version drawn from the files'
// contents, so a new build installs a new cache and drops the old one.
'use strict';

const CACHE = 'tarnwold-@VERSION@';
const FILES = @FILES@;
const PREFIX = 'tarnwold-';

self.addEventListener('install', (event) => {
  event.waitUntil(
    caches.open(CACHE)
      // Checked with the server, never taken unchecked from the HTTP cache, so one cache holds one
      // build; what the page has just downloaded comes back as a short "not modified".
      .then((cache) => cache.addAll(FILES.map((file) => new Request(file, { cache: 'no-cache' }))))
      .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((keys) => Promise.all(keys.filter((k) => k.startsWith(PREFIX) && k !== CACHE).map((k) => caches.delete(k))))
      .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    // The page's query holds the game's arguments: any query is the same page.
    const hit = await cache.match(request, { ignoreSearch: true }) ||
                (request.mode === 'navigate' ? await cache.match('./', { ignoreSearch: true }) : undefined);
    if (hit) return hit;
    return fetch(request);
  })());
});
