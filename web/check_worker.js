// The check runs here, off the page's thread: with a long series and a table
// that fits no rule it takes a second or two, and the page stays responsive.
"use strict";
importScripts("serieslab.js");

const lab = createSeriesLab();

onmessage = (event) => {
  const { id, entry, input } = event.data;
  lab.then((module) => postMessage({ id, json: module.check(entry, input) }));
};
