// Keeps the game's files for play without a network. The build writes the
// list of files and a name that changes with their contents, so a new build
// is a new service worker: it caches the new files beside the old ones,
// takes over, and drops the old cache; the next visit starts on the new
// build while the visit that found it finishes on the files it had loaded.
const VERSION = '@VERSION@';
const FILES = @FILES@;
const CACHE = 'kelvarro-' + VERSION;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // Checked with the host: a file the browser kept from an older build
    // must not be cached under this build's name (an unchanged one costs
    // the host a short answer).
    await cache.addAll(FILES.map((f) => new Request(f, { cache: 'no-cache' })));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith('kelvarro-') && name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

// The page's own files come from the cache; the page with any query (a
// drive script's, a data folder's) is the one page. Everything else (the
// feed, a tester's script) goes to the network as if there were no worker.
self.addEventListener('fetch', (event) => {
  const req = event.request;
  if (req.method !== 'GET') return;
  const url = new URL(req.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  let rel = url.pathname.slice(scope.pathname.length);
  if (req.mode === 'navigate' && (rel === '' || rel === 'index.html')) rel = 'index.html';
  else if (url.search) return;
  if (!FILES.includes(rel)) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const hit = await cache.match(rel);
    return hit || fetch(req);
  })());
});
