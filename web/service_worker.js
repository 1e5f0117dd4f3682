// Keeps the site's files once the page has loaded, so that the page works
// offline from then on, the parts it loads only when first used (Graphviz
// for the routing picture, the device panel) included.  While online every
// file comes from the site, and the kept copy is renewed with it, so that a
// new version never mixes with an old one; offline the kept copy answers.
const kCacheName = 'tev-site';
const kSiteFiles = [
  './', 'index.html', 'style.css', 'page.js', 'inputs.js', 'hints.js', 'contents_list.js', 'converter.js',
  'listing_values.js', 'value_chooser.js', 'device_panel.js', 'midi_transfer.js', 'converter_worker.js', 'routing_picture.js',
  'tev.js', 'tev.wasm', 'tev_editor.js', 'tev_editor.wasm', 'viz/viz.js',
];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCacheName).then((cache) => cache.addAll(kSiteFiles)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim());
});

// A retried script ("device_panel.js?retry=2") is the same file.
const keyOf = (request) => {
  const url = new URL(request.url);
  url.search = '';
  return url.href;
};

self.addEventListener('fetch', (event) => {
  const { request } = event;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(kCacheName);
    try {
      const response = await fetch(request);
      if (response.ok) await cache.put(keyOf(request), response.clone());
      return response;
    } catch (error) {
      const kept = await cache.match(keyOf(request));
      if (kept) return kept;
      throw error;
    }
  })());
});
