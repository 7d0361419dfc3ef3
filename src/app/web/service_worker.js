// The page's service worker (served as sw.js): after one visit the game loads and plays with
// the network gone. Every file of a build goes into one cache named after the build; a new
// build is fetched in the background and waits, so a game in progress keeps the files it
// started with, and takes over on the next launch, when the old build's cache is removed.
// The build's name is put in below when the page is built (src/app/web/CMakeLists.txt).
var build = '@RAILHOP_PAGE_BUILD@';
var cacheName = 'railhop-' + build;
var files = ['./', 'index.html', 'railhop.js', 'railhop.wasm', 'railhop.data', 'manifest.webmanifest',
  'icon-192.png', 'icon-512.png', 'icon-maskable-512.png'];

self.addEventListener('install', function (event) {
  // Fetched past the browser's http cache, so the cache holds this build's files, not older ones.
  event.waitUntil(caches.open(cacheName).then(function (cache) {
    return cache.addAll(files.map(function (f) { return new Request(f, { cache: 'reload' }); }));
  }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (n) { return n.indexOf('railhop-') === 0 && n !== cacheName; })
      .map(function (n) { return caches.delete(n); }));
  }).then(function () { return self.clients.claim(); }));
});

// The address's query is the game's command line, not another file: ?level=2 is index.html.
self.addEventListener('fetch', function (event) {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.open(cacheName).then(function (cache) {
    return cache.match(event.request, { ignoreSearch: true }).then(function (hit) {
      return hit || fetch(event.request);
    });
  }));
});
