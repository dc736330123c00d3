// Everything the page computes runs here, off the page's thread: the check and
// the reading and decoding of a file (with a long series and a table that fits
// no rule a check takes a second or two, and a file may hold up to 16 MiB), and
// an entry's table, a row's terms and the curves (a plot of a slowly converging
// series takes a fifth of a second); the page stays responsive. Tells the page when its module is ready, or that it could not
// load it. In the one-file page the module's script comes before this one in
// the same Blob; in the folder it is loaded here.
"use strict";
if (typeof createSeriesLab === "undefined") importScripts("serieslab.js");

const kMaxInput = 16 * 1024 * 1024; // the check reads at most 16 MiB, as the program does
const kShownBytes = 16 * 1024; // a longer file shows its beginning in the box
const kDecoders = { "utf-8": "utf-8", "windows-1251": "windows-1251", cp866: "ibm866" };

const lab = createSeriesLab();
lab.then(
  () => postMessage({ ready: true }),
  (error) => postMessage({ failed: String(error) }));

// The decoder for a file's bytes: UTF-16 by its byte order mark, else the
// encoding the check found; before any check, UTF-8 where the bytes are valid
// UTF-8, else code page 1251.
function decoderFor(bytes, found) {
  if (bytes[0] === 0xff && bytes[1] === 0xfe) return "utf-16le";
  if (bytes[0] === 0xfe && bytes[1] === 0xff) return "utf-16be";
  if (kDecoders[found]) return kDecoders[found];
  try {
    new TextDecoder("utf-8", { fatal: true }).decode(bytes.subarray(0, kShownBytes), { stream: true });
    return "utf-8";
  } catch (error) {
    return "windows-1251";
  }
}

// What the box shows of a file: all of its text, or its first whole lines.
function shownText(bytes, found) {
  const decoder = decoderFor(bytes, found);
  const whole = bytes.length <= kShownBytes;
  let part = whole ? bytes : bytes.subarray(0, kShownBytes);
  if (decoder.startsWith("utf-16")) part = part.subarray(0, part.length & ~1);
  // Streaming leaves out a character cut at the end of the part.
  let text = new TextDecoder(decoder).decode(part, { stream: !whole });
  if (!whole && text.lastIndexOf("\n") > 0) text = text.slice(0, text.lastIndexOf("\n") + 1);
  return { text, whole };
}

// What the page asks besides the check: {id, compute: "table", entry, query},
// {id, compute: "terms", entry, row, inDouble, query} or {id, compute: "plot",
// entry, errors, width, query}, each at the parameters of `query` (the
// address's, "" for the catalogue's). The answer: {id, value}, the module's own.
async function compute({ id, compute, entry, row, inDouble, errors, width, query = "" }) {
  const module = await lab;
  let value = null;
  if (compute === "table") value = module.tableWith(entry, query);
  else if (compute === "terms") value = module.termsWith(entry, row, inDouble, false, query);
  else if (compute === "plot") value = module.plotWith(entry, errors, query, width);
  postMessage({ id, value });
}

// A check: {id, entry, file} with a File, or the box's text in parts
// {id, entry, part, last}. Without an entry (-1) only what the box shows of a
// file comes back. The answer: {id, json, shown, tooLarge}.
const parts = new Map(); // request id -> the parts of its text so far
onmessage = async (event) => {
  if (event.data.compute) {
    compute(event.data);
    return;
  }
  const { id, entry, query, file, part, last } = event.data;
  let bytes;
  if (file) {
    bytes = new Uint8Array(await file.arrayBuffer());
  } else {
    const text = (parts.get(id) || []).concat(part);
    parts.delete(id);
    if (!last) {
      parts.set(id, text);
      return;
    }
    bytes = new TextEncoder().encode(text.join(""));
  }
  const module = await lab;
  if (bytes.length > kMaxInput) {
    postMessage({ id, tooLarge: true });
    return;
  }
  const json = entry >= 0 ? module.checkWith(entry, bytes, query || "") : null;
  const shown = file ? shownText(bytes, json && JSON.parse(json).encoding) : null;
  postMessage({ id, json, shown });
};
