// The routing picture of a user algorithm: Graphviz, compiled to WebAssembly,
// draws the converter's DOT text as SVG.  Graphviz is more than a megabyte, so
// it is loaded from the site the first time a picture is drawn, never before.

const kSvgNamespace = 'http://www.w3.org/2000/svg';
// What Graphviz draws a routing graph with.  The names in the graph arrive
// escaped, so they are text in <text> and <title>; anything else (a link, a
// script, foreign content) has no place in the picture and is dropped.
const kDrawingElements = new Set(['svg', 'g', 'title', 'text', 'polygon', 'polyline', 'path', 'ellipse']);

let graphviz = null;

function loadGraphviz() {
  if (!graphviz) {
    graphviz = import('./viz/viz.js').then((viz) => viz.instance());
    // A failed load is tried again with the next picture.
    graphviz.catch(() => { graphviz = null; });
  }
  return graphviz;
}

// Draws `dot`.  Resolves to {svgText, picture}: the SVG file as Graphviz
// writes it (what a download saves) and an <svg> element for this document.
// Rejects when Graphviz cannot be loaded or does not take the graph.
export async function drawRoutingPicture(dot) {
  const viz = await loadGraphviz();
  const svgText = viz.renderString(dot, { format: 'svg' });
  return { svgText, picture: readDrawing(svgText) };
}

function readDrawing(svgText) {
  const parsed = new DOMParser().parseFromString(svgText, 'image/svg+xml');
  const root = parsed.documentElement;
  if (root.namespaceURI !== kSvgNamespace || root.localName !== 'svg' ||
      parsed.getElementsByTagName('parsererror').length > 0)
    throw new Error('Graphviz did not write an SVG picture');
  for (const element of [...root.querySelectorAll('*')]) {
    if (element.namespaceURI !== kSvgNamespace || !kDrawingElements.has(element.localName))
      element.remove();
  }
  for (const element of [root, ...root.querySelectorAll('*')]) {
    for (const { name } of [...element.attributes]) {
      if (/^on|href$/i.test(name)) element.removeAttribute(name);
    }
  }
  return document.importNode(root, true);
}
