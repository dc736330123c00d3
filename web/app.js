// The page: the search over the formulas, the catalogue, an entry's value table
// at index.html#K and the check of a student's output. Every number comes from
// the WebAssembly module, which is the program's own C++ core; this script only
// lays the answers out.
"use strict";

(function () {
  const kEntryCount = 56;
  const kMaxInput = 16 * 1024 * 1024; // the check reads at most 16 MiB, as the program does
  const kColumns = ["X", "SN", "SE", "Y"];
  const kShownChars = 16 * 1024; // a longer paste shows its beginning in the box (a textarea lays
  // out its whole text at once: 64 KiB take a third of a second)
  const kTitle = document.title;

  const $ = (id) => document.getElementById(id);
  let lab = null;
  let catalogue = [];
  let shownEntry = -1;
  let shownQuery = ""; // the shown table's parameters, as the address gives them after "?"
  let shownKey = ""; // the shown table's number as the address has it ("24", "f24")
  // The course's variants where the site has a course file (course.csv):
  // variant -> {entry, query}. Then a number is a course's variant and the
  // catalogue's entries are addressed as #fK.
  let courseVariants = null;
  let shownTermsRow = -1; // the table row whose terms are shown, or -1
  let latestCheck = 0; // only the answer to the latest check is shown
  let waitingForEntry = false; // a check asked for before an entry was chosen

  // Timings the browser test reads: milliseconds from the page's start.
  window.seriesLabTimings = {};

  function element(tag, className, text) {
    const node = document.createElement(tag);
    if (className) node.className = className;
    if (text !== undefined) node.textContent = text;
    return node;
  }

  // ---- The catalogue and the search ----

  function listItem(entry) {
    const link = element("a");
    link.href = (courseVariants ? "#f" : "#") + entry.entry;
    link.append(element("span", "number", String(entry.entry)), element("span", "formula", entry.formula));
    if (entry.entry === shownEntry && shownKey === link.getAttribute("href").slice(1))
      link.setAttribute("aria-current", "true");
    const item = element("li");
    item.append(link);
    return item;
  }

  function showList(entries) {
    $("catalogue").replaceChildren(...entries.map(listItem));
  }

  // The program reads the query as one word ("%s"): leading blanks are
  // skipped and the word ends at the next blank.
  function queryWord() {
    return $("query").value.trim().split(/\s+/)[0];
  }

  function search() {
    const word = queryWord();
    const status = $("search-status");
    status.className = "";
    if (word === "") {
      status.textContent = "";
      showList(catalogue);
      return;
    }
    const found = Array.from(lab.search(word), (k) => catalogue[k]);
    if (found.length === 0) {
      status.className = "absent";
      status.textContent = "По Вашему запросу '" + word + "' ничего не найдено";
    } else {
      status.textContent = "Результат поиска по ключевому слову '" + word + "': " + found.length;
    }
    showList(found);
  }

  // Up and down arrows move through the list, and from the search box into it.
  function moveInList(event) {
    const links = Array.from($("catalogue").querySelectorAll("a"));
    if (links.length === 0) return;
    const at = links.indexOf(document.activeElement);
    let next;
    if (event.key === "ArrowDown") next = at < 0 ? 0 : Math.min(at + 1, links.length - 1);
    else if (event.key === "ArrowUp" && at >= 0) next = at - 1;
    else if (event.key === "Home" && at >= 0) next = 0;
    else if (event.key === "End" && at >= 0) next = links.length - 1;
    else return;
    event.preventDefault();
    if (next < 0) $("query").focus();
    else links[next].focus();
  }

  function openFirstMatch(event) {
    event.preventDefault();
    const first = $("catalogue").querySelector("a");
    if (first && queryWord() !== "") {
      moveToTable = true;
      location.hash = first.getAttribute("href");
    }
  }

  // The number typed after "2" in the program: an integer, maybe signed. The
  // entry's number, or the message for any other text; the same for a number
  // typed in the box and one in the address after "#".
  function entryFromText(text, query = "") {
    const catalogueEntry = courseVariants && /^f\d+$/.test(text);
    const number = catalogueEntry ? text.slice(1) : text;
    if (!/^[+-]?\d+$/.test(number)) return { message: "Введите номер функции: целое число от 0 до " + (kEntryCount - 1) };
    const k = Number(number);
    if (courseVariants && !catalogueEntry) {
      const variant = courseVariants.get(k);
      if (!variant) return { message: "В курсе нет варианта " + (Number.isSafeInteger(k) ? k : text) };
      return { k: variant.entry, key: String(k), query: mergedQuery(variant.query, query) };
    }
    if (k >= 0 && k < kEntryCount) return { k, key: text, query };
    return { message: "Функция с номером = '" + (Number.isSafeInteger(k) ? k : text) + "' отсутствует" };
  }

  // Parameters of the address, those of `over` winning: "a=0.1&n=20".
  function mergedQuery(under, over) {
    const merged = new URLSearchParams(under);
    for (const [name, value] of new URLSearchParams(over)) merged.set(name.toLowerCase(), value);
    return queryText(merged);
  }

  // The parameters as the address writes them, values as typed ("2*pi", not "2%2Api").
  function queryText(params) {
    return Array.from(params, ([name, value]) => name + "=" + value).join("&");
  }

  function showNumberMessage(message) {
    const status = $("number-status");
    status.className = message ? "absent" : "";
    status.textContent = message;
  }

  // A number that names no entry clears the table as well, so that no check
  // runs against the entry chosen before.
  function refuseNumber(message) {
    showNumberMessage(message);
    showEntry(-1);
  }

  function openNumber(event) {
    if (event) event.preventDefault();
    const text = $("number").value.trim();
    if (text === "") return;
    const found = entryFromText(text);
    if (found.message) {
      refuseNumber(found.message);
      if (location.hash !== "") history.replaceState(null, "", location.pathname + location.search);
      return;
    }
    showNumberMessage("");
    const query = formQuery();
    const hash = "#" + found.key + (query ? "?" + query : "");
    if (location.hash !== hash) location.hash = hash;
    else if (shownEntry !== found.k) showEntry(found.k, found.key, found.query);
  }

  // ---- The course's parameters: the form beside the number ----

  const kParameterFields = ["a", "b", "n", "e", "rows"];

  // The form's parameters that are filled in, as the address writes them.
  function formQuery() {
    const params = new URLSearchParams();
    for (const name of kParameterFields) {
      const value = $("param-" + name).value.trim();
      if (value !== "") params.set(name, value);
    }
    return queryText(params);
  }

  function fillForm(query) {
    const params = new URLSearchParams(query);
    for (const name of kParameterFields) $("param-" + name).value = params.get(name) || "";
    // Open where the table is a course's, closed at the catalogue's.
    if (query !== "") $("params-details").open = true;
  }

  function applyParameters(event) {
    event.preventDefault();
    const key = shownKey || $("number").value.trim();
    if (key === "") return;
    const query = formQuery();
    location.hash = "#" + key + (query ? "?" + query : "");
  }

  // ---- The value table ----

  // What the address asks for: an entry's number after "#", nothing, or the
  // name of a place on the page (an anchor, which changes nothing). Anything
  // else is read as a number typed in the box.
  const kNoEntry = -1;
  const kAnchor = -2;
  function entryFromHash() {
    if (location.hash === "" || location.hash === "#") return { k: kNoEntry };
    let text = location.hash.slice(1);
    try {
      text = decodeURIComponent(text);
    } catch (error) {
      // a malformed escape stays as typed
    }
    if (document.getElementById(text)) return { k: kAnchor };
    const question = text.indexOf("?");
    const number = question < 0 ? text : text.slice(0, question);
    const query = question < 0 ? "" : queryText(new URLSearchParams(text.slice(question + 1)));
    return { text: number, ...entryFromText(number, query) };
  }

  // The parameter line, and what a course's parameters change.
  function parameterLine(params, course) {
    const line = $("params");
    line.replaceChildren();
    Object.entries(params).forEach(([label, value], i) => {
      if (i > 0) line.append(" ");
      line.append(element("span", "label", label), "=", element("span", "value", value));
    });
    if (course) line.append(element("span", "course", " — параметры курса; в каталоге " + course));
  }

  function showTable(table) {
    $("table-formula").textContent = table.formula;
    parameterLine(table.params, table.course);
    $("values").querySelector("caption").textContent =
      "Значения функции " + table.formula + " и сумм её ряда, " + table.rows.length + " строк";
    const rows = table.rows.map((row, i) => {
      // X heads its row, so a screen reader names it with each value.
      const x = element("th", "", row.x);
      x.scope = "row";
      const tr = element("tr");
      tr.append(x);
      for (const value of [row.sn, row.se, row.y]) tr.append(element("td", "", value));
      // The term count opens the row's terms.
      const open = element("button", "terms-row", String(row.terms));
      open.type = "button";
      open.title = "Члены ряда при x = " + row.x;
      open.addEventListener("click", () => showTerms(i));
      const terms = element("td", "terms");
      terms.append(open);
      tr.append(terms);
      return tr;
    });
    $("values").tBodies[0].replaceChildren(...rows);
    const link = $("permalink");
    const address = "#" + shownKey + (shownQuery ? "?" + shownQuery : "");
    link.href = address;
    link.textContent = location.href.replace(/#.*$/, "") + address;
    $("table-view").hidden = false;
  }

  // Each kind of answer from the worker is laid out only while it is the
  // latest of its kind, for the entry still shown.
  const latest = { table: 0, terms: 0, plot: 0 };
  function whenLatest(kind, request, lay) {
    const number = ++latest[kind];
    const entry = shownEntry;
    return computed(request).then((value) => {
      if (number === latest[kind] && entry === shownEntry) lay(value);
    });
  }

  // Every term of the shown entry at the x of table row `row`.
  function showTerms(row) {
    shownTermsRow = row;
    const text = $("terms-text");
    text.setAttribute("aria-busy", "true");
    whenLatest("terms",
      { compute: "terms", entry: shownEntry, row, inDouble: $("terms-double").checked, query: shownQuery },
      (terms) => {
        text.textContent = terms;
        text.removeAttribute("aria-busy");
        text.hidden = false;
        text.focus({ preventScroll: true });
        text.scrollIntoView({ block: "nearest" });
      });
  }

  // The shown entry's curves: the module's own SVG, drawn by the program. On
  // a screen narrower than the report's picture the picture is drawn as wide
  // as its place, so that its labels keep their size.
  const kPlotWidth = 960;
  let plotWidth = 0; // the width the shown picture was asked for

  // A window turned or resized: the picture again, where its width would change.
  let resizeTimer = 0;
  function redrawPlotForWidth() {
    clearTimeout(resizeTimer);
    resizeTimer = setTimeout(() => {
      const place = $("plot").clientWidth;
      const width = place > 0 && place < 600 ? Math.floor(place) : kPlotWidth;
      if (shownEntry >= 0 && Math.abs(width - plotWidth) > 16) showPlot();
    }, 150);
  }
  function showPlot() {
    const errors = document.querySelector('input[name="plot-kind"]:checked').value === "errors";
    // Before the table is first shown its place has no width: the check's panel, in
    // the same column, has nearly the same.
    const place = $("plot").clientWidth || $("check").clientWidth - 24 || kPlotWidth;
    const width = place < 600 ? Math.floor(place) : kPlotWidth;
    plotWidth = width;
    whenLatest("plot", { compute: "plot", entry: shownEntry, errors, width, query: shownQuery }, (svg) => {
      $("plot").innerHTML = svg.replace(/^<\?xml[^>]*>\s*/, "");
    });
  }

  // Shows entry k at the parameters of `query` (the table, then its curves,
  // each as the worker answers), or none for a k below 0. The promise settles
  // once the table is shown.
  function showEntry(k, key = String(k), query = "") {
    shownEntry = k;
    shownKey = k >= 0 ? key : "";
    shownQuery = k >= 0 ? query : "";
    for (const kind in latest) ++latest[kind]; // answers for the entry shown before are dropped
    document.querySelectorAll("#catalogue a").forEach((a) => {
      if (k >= 0 && a.getAttribute("href") === "#" + key) a.setAttribute("aria-current", "true");
      else a.removeAttribute("aria-current");
    });
    ++latestCheck; // a check still running was for the entry shown before
    $("report").removeAttribute("aria-busy");
    $("report").replaceChildren();
    const view = $("table-view");
    if (k < 0) {
      view.hidden = true;
      view.removeAttribute("aria-busy");
      $("check-entry").textContent = "";
      document.title = kTitle;
      return Promise.resolve();
    }
    view.setAttribute("aria-busy", "true");
    fillForm(query);
    const shown = whenLatest("table", { compute: "table", entry: k, query }, (table) => {
      if (table.error) {
        // Parameters that make no table are said as a number that names none is.
        showEntry(-1);
        showNumberMessage(table.error);
        return;
      }
      showTable(table);
      view.removeAttribute("aria-busy");
      if (window.seriesLabTimings.firstTable === undefined)
        window.seriesLabTimings.firstTable = performance.now();
    });
    shownTermsRow = -1;
    $("terms-text").hidden = true;
    showPlot();
    document.title = "Функция " + k + ": " + catalogue[k].formula + " — Лр.№3";
    $("number").value = key;
    $("check-entry").textContent = catalogue[k].formula;
    // What was given to check before the entry was chosen is checked now.
    if (waitingForEntry) runCheck();
    return shown;
  }

  // An entry opened from the catalogue or the search: its heading takes the
  // focus, and the page scrolls to it where it is out of sight. One opened by
  // its number or by the page's address stays below the check.
  let moveToTable = false;
  function onHashChange() {
    const found = entryFromHash();
    if (found.k === kAnchor) return;
    if (found.message) {
      $("number").value = found.text;
      refuseNumber(found.message);
      return;
    }
    showNumberMessage("");
    const shown =
      found.k !== shownEntry || found.query !== shownQuery || found.key !== shownKey
        ? showEntry(found.k, found.key, found.query)
        : Promise.resolve();
    if (!moveToTable || shownEntry < 0) return;
    moveToTable = false;
    const entry = shownEntry;
    shown.then(() => {
      if (entry !== shownEntry) return;
      const title = $("table-title");
      title.focus({ preventScroll: true });
      const box = title.getBoundingClientRect();
      if (box.top < 0 || box.bottom > window.innerHeight) title.scrollIntoView({ block: "start" });
    });
  }

  // ---- The check ----

  function cell(check, columnIndex) {
    const td = element("td");
    const verdict = check.verdict;
    if (verdict === "match") {
      td.append(element("span", "ok", "✓"));
      td.title = "совпадает";
    } else if (verdict === "near") {
      td.append(element("span", "near", "✓*"));
      td.title = "совпадает с точностью до округления";
    } else if (verdict === "double") {
      td.append(element("span", "near", "✓d"));
      td.title = "совпадает с таблицей в double";
    } else if (verdict === "missing") {
      td.append(element("span", "bad", "—"));
      td.title = "нет значения";
    } else if (verdict === "uncheckable") {
      td.append(element("span", "near", "? " + check.student));
      td.title = "нельзя проверить при этом X";
    } else {
      const text = check.reference ? check.student + " ≠ " + check.reference : check.student;
      td.append(element("span", "bad", text));
      td.title = check.reference
        ? "у вас " + check.student + ", должно быть " + check.reference
        : "не совпадает";
    }
    td.dataset.column = kColumns[columnIndex];
    return td;
  }

  // A row of the table that differs or is missing opens that row's terms
  // (its number counts the table's rows from 0, as the terms view does).
  function termsCell(row) {
    const td = element("td", "terms");
    if ((row.status === "differs" || row.status === "missing") && row.row !== undefined) {
      const open = element("button", "terms-row", "члены ряда");
      open.type = "button";
      open.dataset.row = String(row.row);
      open.title = "Члены ряда в строке " + row.row + " таблицы, x = " + row.x;
      open.addEventListener("click", () => showTerms(row.row));
      td.append(open);
    }
    return td;
  }

  function reportRow(row) {
    const tr = element("tr");
    tr.className = row.status;
    // The table's row as terms counts it (0 to 10), and the line of the output.
    // Each cell is named by its column, which heads it where rows stack (a phone).
    const labelled = (td, column) => {
      td.dataset.column = column;
      return td;
    };
    tr.append(labelled(element("td", "", row.row !== undefined ? String(row.row) : ""), "строка"),
      labelled(element("td", "", row.line ? String(row.line) : ""), "в выводе"));
    if (row.status === "missing") {
      const td = labelled(element("td", "", row.x + " "), "X");
      tr.append(td);
      const note = element("td", "note");
      note.colSpan = 3;
      const c = row.columns;
      note.append(element("span", "bad", "строки нет"),
        " (должно быть SN=" + c.SN.reference + " SE=" + c.SE.reference + " Y=" + c.Y.reference + ")");
      tr.append(note, termsCell(row));
      return tr;
    }
    const x = labelled(element("td", "", row.x), "X");
    if (row.status === "extra") x.append(" ", element("span", "bad", "лишняя строка"));
    tr.append(x);
    for (let i = 1; i < kColumns.length; ++i) tr.append(cell(row.columns[kColumns[i]], i));
    tr.append(termsCell(row));
    return tr;
  }

  // The rows of a long report (up to the check's 1000) go in a few at a time,
  // each batch a short task of its own, while the report is still the latest.
  const kRowsAtOnce = 100;
  function appendRows(body, rows, request) {
    body.append(...rows.slice(0, kRowsAtOnce).map(reportRow));
    if (rows.length > kRowsAtOnce)
      setTimeout(() => {
        if (request === latestCheck) appendRows(body, rows.slice(kRowsAtOnce), request);
      });
  }

  // The verdict and the diagnosis first, then what the rows' marks mean, then the rows.
  function showReport(report, request) {
    const out = $("report");
    if (report.status === 2) {
      out.replaceChildren(element("p", "message", "Проверить нельзя: " + report.error + "."));
      return;
    }
    const nodes = [element("p", "heading",
      "Проверка таблицы функции " + report.function + " (вариант " + report.entry + ")")];
    nodes.push(element("p", "verdict", report.verdict));
    nodes.push(element("p", "summary",
      "Совпало строк: " + report.summary.matchedRows + " из " + report.summary.referenceRows + "."));
    if (report.diagnoses.length > 0) {
      const list = element("ul", "diagnoses");
      for (const d of report.diagnoses) {
        const item = element("li");
        item.dataset.name = d.name;
        item.append(element("span", "name", "Ошибка: "), element("span", "text", d.message),
          element("span", "code", " (" + d.name + ")"));
        list.append(item);
      }
      nodes.push(list);
    } else if (report.status === 0) {
      nodes.push(element("p", "ok", "Таблица совпадает с эталоном."));
    }
    if (report.encoding !== "utf-8") nodes.push(element("p", "hint", "Кодировка текста: " + report.encoding + "."));

    // The marks other than ✓ and ≠ explained before the rows that show them.
    const verdicts = new Set(report.rows.flatMap((row) => kColumns.map((c) => row.columns[c].verdict)));
    if (verdicts.has("near"))
      nodes.push(element("p", "hint", "✓* — совпадает с точностью до округления: последней цифры или x при шаге в float."));
    if (verdicts.has("double"))
      nodes.push(element("p", "hint", "✓d — совпадает с той же таблицей, посчитанной в double: так тоже верно."));
    if (verdicts.has("uncheckable"))
      nodes.push(element("p", "hint", "? — нельзя проверить при этом X: X напечатан слишком грубо, а x программы " +
        "лежит не на сетке эталона; значение не считается ни верным, ни ошибкой."));

    const table = element("table", "report");
    table.append(element("caption", "sr-only", "Проверка по строкам"));
    const head = element("tr");
    for (const name of ["Строка", "В выводе", ...kColumns, "Члены"]) {
      const th = element("th", "", name);
      th.scope = "col";
      head.append(th);
    }
    table.append(element("thead"), element("tbody"));
    table.tHead.append(head);
    appendRows(table.tBodies[0], report.rows, request);
    const scroll = element("div", "scroll");
    scroll.tabIndex = 0;
    scroll.setAttribute("role", "region");
    scroll.setAttribute("aria-label", "Проверка по строкам");
    scroll.append(table);
    nodes.push(scroll);
    out.replaceChildren(...nodes);
  }

  // ---- What is checked ----

  // The box holds what is checked: typed or pasted text, or what it shows of
  // a long paste or of a file (all of it, or its beginning). `source` is the
  // long paste or the file, null for the box's own text.
  let source = null;

  function sizeText(bytes) {
    if (bytes < 1024) return bytes + " Б";
    const [value, unit] = bytes < 1024 * 1024 ? [bytes / 1024, "КиБ"] : [bytes / (1024 * 1024), "МиБ"];
    return value.toFixed(1).replace(".", ",") + " " + unit;
  }

  // 15728640 as "15 728 640". By hand: the first toLocaleString of a page
  // loads the locale's data, some 60 ms of the paste's task.
  function groupedDigits(n) {
    return String(n).replace(/\B(?=(\d{3})+$)/g, "\u00a0");
  }

  function describeSource(shownWhole) {
    let text = "";
    if (source && source.file) {
      text = "Проверяется файл «" + source.file.name + "», " + sizeText(source.file.size);
      if (shownWhole === undefined) text += ": читается…";
      else text += shownWhole ? "; в поле — весь его текст." : "; в поле — его начало.";
    } else if (source) {
      text = "Проверяется вставленный текст, " + groupedDigits(source.text.length) +
        " знаков; в поле — его начало.";
    }
    $("student-source").textContent = text;
  }

  function useSource(newSource) {
    source = newSource;
    describeSource();
  }

  function refuse(message) {
    ++latestCheck;
    waitingForEntry = false;
    const out = $("report");
    out.removeAttribute("aria-busy");
    out.replaceChildren(element("p", "message", "Проверить нельзя: " + message +
      " — это не вывод программы из лабораторной работы."));
  }

  // The first whole lines of a long text, for the box.
  function beginning(text) {
    const cut = text.lastIndexOf("\n", kShownChars);
    return text.slice(0, cut > 0 ? cut + 1 : kShownChars);
  }

  // ---- The check ----

  // The check, and the reading of a file, run in a worker of their own: the
  // page's thread only lays out the answer. In the one-file page the worker's
  // script is built from the module's and its own, which the page holds.
  let checker = null;
  let checkerFailure = "";
  let lastRequest = 0;
  const pending = new Map(); // request id -> resolve

  function workerAddress() {
    const inline = $("serieslab-worker");
    if (!inline) return "check_worker.js";
    const script = new Blob([$("serieslab-module").textContent, "\n", inline.textContent],
                            { type: "text/javascript" });
    return URL.createObjectURL(script);
  }

  function startChecker() {
    const giveUp = (reason) => {
      checker = null;
      checkerFailure = reason;
      for (const resolve of pending.values()) resolve({ failed: true });
      pending.clear();
    };
    try {
      checker = new Worker(workerAddress());
    } catch (error) {
      giveUp(String(error));
      return;
    }
    checker.onerror = (event) => giveUp(event.message || "ошибка в потоке проверки");
    checker.onmessage = (event) => {
      if (event.data.ready) document.documentElement.dataset.checkerReady = "true";
      if (event.data.failed) giveUp(event.data.failed);
      const resolve = pending.get(event.data.id);
      pending.delete(event.data.id);
      if (resolve) resolve(event.data);
    };
  }

  // A table, a row's terms or the curves ({compute, entry, ...} as the worker
  // takes them), computed in the worker; where it could not start, by the
  // page's own module, which may then pause the page for a slow series.
  function computed(request) {
    const here = () => {
      document.documentElement.dataset.computedIn = "page";
      const { compute, entry, row, inDouble, errors, width, query = "" } = request;
      if (compute === "table") return lab.tableWith(entry, query);
      if (compute === "terms") return lab.termsWith(entry, row, inDouble, false, query);
      return lab.plotWith(entry, errors, query, width);
    };
    if (!checker) return Promise.resolve().then(here);
    const root = document.documentElement;
    if (root.dataset.computedIn !== "page") root.dataset.computedIn = "worker";
    const id = ++lastRequest;
    return new Promise((resolve) => {
      pending.set(id, resolve);
      checker.postMessage({ id, ...request });
    }).then((answer) => (answer.failed ? here() : answer.value));
  }

  // A file goes to the worker as it is, for the worker to read. Text goes in
  // parts, each posted in a task of its own: a copy of 15 MB of text at once
  // would stop the page's thread for half a second, and so would its encoding.
  const kPartChars = 1 << 20;
  function askChecker(entry, input) {
    if (!checker) return Promise.resolve({ failed: true });
    document.documentElement.dataset.checkedIn = "worker";
    const id = ++lastRequest;
    return new Promise((resolve) => {
      pending.set(id, resolve);
      if (typeof input !== "string") {
        checker.postMessage({ id, entry, query: shownQuery, file: input });
        return;
      }
      const post = (from) => {
        if (!checker || !pending.has(id)) return;
        const last = from + kPartChars >= input.length;
        checker.postMessage({ id, entry, query: shownQuery, part: input.slice(from, from + kPartChars), last });
        if (!last) setTimeout(() => post(from + kPartChars));
      };
      setTimeout(() => post(0)); // after the task that took the paste
    });
  }

  // Checks what the box holds against the shown entry. Without an entry it
  // asks for one, keeps what it was given and checks it once the entry is
  // chosen; a file is read all the same, for the box to show.
  function runCheck() {
    const input = source ? source.file || source.text : $("student").value;
    if (typeof input === "string" && input.length > kMaxInput) {
      refuse("текст больше 16 МиБ");
      return;
    }
    const request = ++latestCheck;
    const out = $("report");
    waitingForEntry = shownEntry < 0;
    if (waitingForEntry) {
      out.removeAttribute("aria-busy");
      out.replaceChildren(element("p", "message",
        "Введите номер варианта (номер функции) — и " + (source && source.file ? "файл" : "текст") +
        " будет проверен для него."));
      $("number").focus();
      if (!(source && source.file)) return;
    } else {
      out.setAttribute("aria-busy", "true");
      out.replaceChildren(element("p", "hint", "Проверка…"));
    }
    askChecker(shownEntry, input).then((answer) => {
      if (request !== latestCheck) return; // a newer check, another entry or an edit
      if (answer.shown) {
        $("student").value = answer.shown.text;
        describeSource(answer.shown.whole);
      }
      if (answer.failed) {
        out.removeAttribute("aria-busy");
        out.replaceChildren(element("p", "message", "Проверка не запустилась: " + checkerFailure +
          ". Обновите страницу."));
        return;
      }
      if (answer.tooLarge) {
        refuse((source && source.file ? "файл" : "текст") + " больше 16 МиБ");
        return;
      }
      if (!answer.json) return;
      // The report in a task of its own, after the box's text is laid out.
      setTimeout(() => {
        if (request !== latestCheck) return;
        out.removeAttribute("aria-busy");
        showReport(JSON.parse(answer.json), request);
      });
    });
  }

  function checkFile(file) {
    if (!file) return;
    if (file.size > kMaxInput) {
      refuse("файл больше 16 МиБ");
      return;
    }
    useSource({ file });
    $("student").value = "";
    runCheck();
  }

  function setUpCheck() {
    const box = $("student");
    $("check-form").addEventListener("submit", (event) => {
      event.preventDefault();
      runCheck();
    });
    // A long paste is not put into the box whole: the box shows its
    // beginning, and the worker checks all of it.
    box.addEventListener("paste", (event) => {
      const text = event.clipboardData ? event.clipboardData.getData("text/plain") : "";
      if (text.length <= kShownChars) return; // the box takes it; its input event checks it
      event.preventDefault();
      if (text.length > kMaxInput) {
        refuse("текст больше 16 МиБ");
        return;
      }
      useSource({ text });
      box.value = beginning(text);
      runCheck();
    });
    // Text typed into the box replaces a file or a long paste it showed.
    box.addEventListener("input", (event) => {
      if (source) {
        useSource(null);
        ++latestCheck;
      }
      if (event.inputType === "insertFromPaste" || event.inputType === "insertFromDrop") runCheck();
    });
    $("student-file").addEventListener("change", (event) => {
      checkFile(event.target.files[0]);
      event.target.value = "";
    });
    // A file dropped anywhere on the page is checked, rather than opened by
    // the browser in place of the page. Dropped text goes into the box, whose
    // input event checks it.
    const hasFiles = (event) => event.dataTransfer && event.dataTransfer.types.includes("Files");
    window.addEventListener("dragover", (event) => {
      if (!hasFiles(event)) return;
      event.preventDefault();
      box.classList.add("dropping");
    });
    window.addEventListener("dragleave", (event) => {
      if (event.relatedTarget === null) box.classList.remove("dropping");
    });
    window.addEventListener("drop", (event) => {
      box.classList.remove("dropping");
      if (!hasFiles(event)) return;
      event.preventDefault();
      checkFile(event.dataTransfer.files[0]);
    });
  }

  // ---- Start ----

  function start(module) {
    lab = module;
    catalogue = Array.from(lab.catalogue());
    $("loading").remove();
    showList(catalogue);
    $("search-form").addEventListener("submit", openFirstMatch);
    $("query").addEventListener("input", search);
    $("query").addEventListener("keydown", moveInList);
    $("catalogue").addEventListener("keydown", moveInList);
    $("number-form").addEventListener("submit", openNumber);
    $("number").addEventListener("change", () => openNumber());
    $("params-form").addEventListener("submit", applyParameters);
    $("catalogue").addEventListener("click", (event) => {
      if (event.target.closest("a")) moveToTable = true;
    });
    $("terms-double").addEventListener("change", () => {
      if (shownTermsRow >= 0) showTerms(shownTermsRow);
    });
    $("plot-kind").addEventListener("change", showPlot);
    window.addEventListener("resize", redrawPlotForWidth);
    setUpCheck();
    startChecker();
    window.addEventListener("hashchange", onHashChange);
    onHashChange();
    loadCourse();
    window.seriesLabTimings.ready = performance.now();
    document.documentElement.dataset.ready = "true";
  }

  // A course file beside the page (course.csv) makes the numbers its
  // variants. The site ships one with its header alone: no course.
  function loadCourse() {
    if (location.protocol === "file:") return;
    fetch("course.csv")
      .then((response) => (response.ok ? response.arrayBuffer() : null))
      .then((bytes) => {
        if (!bytes) return;
        const course = JSON.parse(lab.courseVariants(new Uint8Array(bytes)));
        if (course.error) {
          showNumberMessage("Файл курса course.csv: " + course.error);
          return;
        }
        if (course.variants.length === 0) return;
        courseVariants = new Map(course.variants.map((v) => [v.variant, v]));
        $("number-label").textContent = "Вариант курса:";
        showList(catalogue);
        shownKey = "";
        onHashChange();
      })
      .catch(() => {});
  }

  createSeriesLab().then(start, (error) => {
    $("loading").className = "message";
    $("loading").textContent = "Не удалось загрузить модуль страницы: " + error +
      (location.protocol === "file:" ? ". Откройте serieslab.html: он работает и без веб-сервера." : "");
  });
})();
