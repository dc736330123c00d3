// The check runs here, off the page's thread: with a long series and a table
// that fits no rule it takes a second or two, and the page stays responsive.
// Tells the page when its module is ready, or that it could not load it.
"use strict";
importScripts("serieslab.js");

const lab = createSeriesLab();
lab.then(
  () => postMessage({ ready: true }),
  (error) => postMessage({ failed: String(error) }));

onmessage = (event) => {
  const { id, entry, input } = event.data;
  lab.then((module) => postMessage({ id, json: module.check(entry, input) }));
};
