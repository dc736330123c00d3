// Runs the page's WebAssembly module under node and prints its answers in the
// layout of the program's command line, so that a script can diff the two:
//   node module_cli.js SITE tables          like `serieslab table all --terms`
//   node module_cli.js SITE search WORD     like `serieslab search WORD`
//   node module_cli.js SITE terms K ROW [double]
//                                           like `serieslab terms K --row ROW --all [--double]`
//   node module_cli.js SITE plot K [error]  like `serieslab plot K [--error] --svg -`
//   node module_cli.js SITE check OUT K FILE [K FILE ...]
//                                           like `serieslab check K FILE --json`
//                                           for each FILE, into OUT/FILE's name
"use strict";
const fs = require("fs");
const path = require("path");

const [site, command, ...args] = process.argv.slice(2);
const createSeriesLab = require(path.resolve(site, "serieslab.js"));

function tables(lab) {
  const pad = (text) => text.padStart(9);
  const out = [];
  for (const { entry } of Array.from(lab.catalogue())) {
    const t = lab.table(entry);
    if (entry > 0) out.push("");
    out.push("Таблица значений функции " + t.formula + ":", "");
    const p = t.params;
    out.push(`a=${p.a} b=${p.b} E=${p.E} N=${p.N} N0=${p.N0}`, "");
    for (const r of t.rows)
      out.push(`X=${pad(r.x)}  SN=${pad(r.sn)}  SE=${pad(r.se)}  Y=${pad(r.y)}  terms=${r.terms}`);
  }
  return out.join("\n") + "\n";
}

function search(lab, word) {
  const formulas = Array.from(lab.catalogue(), (e) => e.formula);
  return Array.from(lab.search(word), (k) => `${k}  -  ${formulas[k]}\n`).join("");
}

// The module is handed its bytes: node's own fetch cannot read a file path.
createSeriesLab({ wasmBinary: fs.readFileSync(path.resolve(site, "serieslab.wasm")) }).then((lab) => {
  let out;
  if (command === "tables") out = tables(lab);
  else if (command === "search") out = search(lab, args[0]);
  else if (command === "terms") out = lab.terms(Number(args[0]), Number(args[1]), args[2] === "double", true);
  else if (command === "plot") out = lab.plot(Number(args[0]), args[1] === "error", 960);
  else if (command === "check") {
    // One run for every file: loading the module takes longer than a check.
    for (let i = 1; i + 1 < args.length; i += 2)
      fs.writeFileSync(path.join(args[0], path.basename(args[i + 1])),
                       lab.check(Number(args[i]), fs.readFileSync(args[i + 1])));
    out = "";
  } else throw new Error("unknown command " + command);
  process.stdout.write(out);
});
