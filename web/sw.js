// The offline copy of the browser build. scripts/web writes the build's folder and files into it,
// so a new build is a new service worker: it stores the new build's files in a cache of its own,
// takes over, and drops the caches of older builds. The page is asked of the network first (a new
// build shows at the next start) and taken from the cache without one; the build's files, whose
// names change with every build, come from the cache. The maker's documents (version check, app
// center) are left to the network.
var build = {/*LIANZI_BUILD*/};
var cacheName = 'lianzi-' + (build.id || 'dev');
var page = ['./', 'manifest.webmanifest', 'favicon.ico', 'icon-192.png', 'icon-512.png'];
var files = (build.files || []).map(function (name) { return (build.dir || '') + name; });

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(cacheName).then(function (cache) {
    return cache.addAll(page.concat(files));
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) {
      return name.indexOf('lianzi-') === 0 && name !== cacheName;
    }).map(function (name) { return caches.delete(name); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET') return;
  var url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  var scope = new URL(self.registration.scope);
  var path = url.pathname.substring(scope.pathname.length);
  if (request.mode === 'navigate' || path === '' || path === 'index.html') {
    event.respondWith(fetch(request).catch(function () {
      return caches.open(cacheName).then(function (cache) { return cache.match('./'); });
    }));
  } else if (page.indexOf(path) >= 0 || files.indexOf(path) >= 0) {
    event.respondWith(caches.open(cacheName).then(function (cache) {
      return cache.match(path).then(function (hit) { return hit || fetch(request); });
    }));
  }
});
