// The page's service worker: after one visit the page starts with no network. Every file is
// asked of the server first, so a newly served version is the one used on the next visit, and
// the copy kept here answers only when the server cannot be reached.

var KEPT = 'vorlix';
var FILES = ['vorlix.html', 'vorlix.js', 'vorlix.wasm', 'vorlix.webmanifest', 'vorlix.svg',
             'vorlix-192.png', 'vorlix-512.png'];

self.addEventListener('install', function(event) {
  // The files are in the browser's cache from the visit itself: they are taken from there.
  event.waitUntil(caches.open(KEPT).then(function(cache) {
    return cache.addAll(FILES.map(function(name) { return new Request(name, {cache: 'force-cache'}); }));
  }).then(function() { return self.skipWaiting(); }));
});

self.addEventListener('activate', function(event) {
  event.waitUntil(self.clients.claim());
});

self.addEventListener('fetch', function(event) {
  var request = event.request;
  // The shared table's answers (api/...) are the table's of the moment, never kept.
  var url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== location.origin || /\/api\//.test(url.pathname)) {
    return;
  }
  event.respondWith(fetch(request).then(function(response) {
    if (response.ok && response.type === 'basic') {
      var copy = response.clone();
      caches.open(KEPT).then(function(cache) { return cache.put(request, copy); });
    }
    return response;
  }, function(error) {
    return caches.match(request, {ignoreSearch: true}).then(function(kept) {
      if (kept) {
        return kept;
      }
      throw error;
    });
  }));
});
