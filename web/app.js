// The page: the search over the formulas, the catalogue, an entry's value table
// at index.html#K and the check of a student's output. Every number comes from
// the WebAssembly module, which is the program's own C++ core; this script only
// lays the answers out.
"use strict";

(function () {
  const kEntryCount = 56;
  const kMaxInput = 16 * 1024 * 1024; // the check reads at most 16 MiB, as the program does
  const kColumns = ["X", "SN", "SE", "Y"];

  const $ = (id) => document.getElementById(id);
  let lab = null;
  let catalogue = [];
  let shownEntry = -1;
  let shownTermsRow = -1; // the table row whose terms are shown, or -1
  let latestCheck = 0; // only the answer to the latest check is shown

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
    link.href = "#" + entry.entry;
    link.append(element("span", "number", String(entry.entry)), element("span", "formula", entry.formula));
    if (entry.entry === shownEntry) link.setAttribute("aria-current", "true");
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
    if (first && queryWord() !== "") location.hash = first.getAttribute("href");
  }

  // The number typed after "2" in the program: an integer, maybe signed.
  function openNumber(event) {
    event.preventDefault();
    const text = $("number").value.trim();
    const status = $("search-status");
    if (!/^[+-]?\d+$/.test(text)) {
      status.className = "absent";
      status.textContent = "Введите номер функции: целое число от 0 до " + (kEntryCount - 1);
      return;
    }
    const k = Number(text);
    if (k >= 0 && k < kEntryCount) {
      status.textContent = "";
      if (location.hash === "#" + k) showEntry(k);
      else location.hash = "#" + k;
      return;
    }
    status.className = "absent";
    status.textContent = "Функция с номером = '" + (Number.isSafeInteger(k) ? k : text) + "' отсутствует";
  }

  // ---- The value table ----

  // What the address asks for: an entry's number after "#", or nothing. Any
  // other "#name" is an anchor on the page and changes nothing.
  const kNoEntry = -1;
  const kAnchor = -2;
  function entryFromHash() {
    if (location.hash === "" || location.hash === "#") return kNoEntry;
    if (!/^#\d+$/.test(location.hash)) return kAnchor;
    const k = parseInt(location.hash.slice(1), 10);
    return k < kEntryCount ? k : kNoEntry;
  }

  function parameterLine(params) {
    const line = $("params");
    line.replaceChildren();
    [["a", params.a], ["b", params.b], ["E", params.E], ["N", params.N], ["N0", params.N0]].forEach(
      ([label, value], i) => {
        if (i > 0) line.append(" ");
        line.append(element("span", "label", label), "=", element("span", "value", value));
      });
  }

  function showTable(table) {
    $("table-formula").textContent = table.formula;
    parameterLine(table.params);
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
    link.href = "#" + table.entry;
    link.textContent = location.href.replace(/#.*$/, "") + "#" + table.entry;
    $("table-view").hidden = false;
  }

  // Every term of the shown entry at the x of table row `row`.
  function showTerms(row) {
    shownTermsRow = row;
    const text = $("terms-text");
    text.textContent = lab.terms(shownEntry, row, $("terms-double").checked, false);
    text.hidden = false;
    text.focus({ preventScroll: true });
    text.scrollIntoView({ block: "nearest" });
  }

  // The shown entry's curves: the module's own SVG, drawn by the program.
  function showPlot() {
    const errors = document.querySelector('input[name="plot-kind"]:checked').value === "errors";
    $("plot").innerHTML = lab.plot(shownEntry, errors).replace(/^<\?xml[^>]*>\s*/, "");
  }

  function showEntry(k) {
    shownEntry = k;
    document.querySelectorAll("#catalogue a").forEach((a) => {
      if (a.getAttribute("href") === "#" + k) a.setAttribute("aria-current", "true");
      else a.removeAttribute("aria-current");
    });
    if (k < 0) {
      $("table-view").hidden = true;
      $("check").hidden = true;
      if (location.hash !== "" && location.hash !== "#") {
        const status = $("search-status");
        status.className = "absent";
        status.textContent = "Функция с адресом '" + location.hash + "' отсутствует";
      }
      return;
    }
    showTable(lab.table(k));
    shownTermsRow = -1;
    $("terms-text").hidden = true;
    showPlot();
    if (window.seriesLabTimings.firstTable === undefined)
      window.seriesLabTimings.firstTable = performance.now();
    document.title = "Функция " + k + ": " + catalogue[k].formula + " — Лр.№3";
    $("check-entry").textContent = k + " (" + catalogue[k].formula + ")";
    $("check").hidden = false;
    ++latestCheck; // a check still running was for the entry shown before
    $("report").removeAttribute("aria-busy");
    $("report").replaceChildren();
  }

  // An entry opened by its address: its heading takes the focus, and the page
  // scrolls to it where it is out of sight (below the catalogue on a phone).
  function onHashChange() {
    const k = entryFromHash();
    if (k === kAnchor) return;
    showEntry(k);
    if (shownEntry < 0) return;
    const title = $("table-title");
    title.focus({ preventScroll: true });
    const box = title.getBoundingClientRect();
    if (box.top < 0 || box.bottom > window.innerHeight) title.scrollIntoView({ block: "start" });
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

  function reportRow(row) {
    const tr = element("tr");
    tr.className = row.status;
    tr.append(element("td", "", row.line ? String(row.line) : ""));
    if (row.status === "missing") {
      const td = element("td", "", row.x + " ");
      tr.append(td);
      const note = element("td");
      note.colSpan = 3;
      const c = row.columns;
      note.append(element("span", "bad", "строки нет"),
        " (должно быть SN=" + c.SN.reference + " SE=" + c.SE.reference + " Y=" + c.Y.reference + ")");
      tr.append(note);
      return tr;
    }
    const x = element("td", "", row.x);
    if (row.status === "extra") x.append(" ", element("span", "bad", "лишняя строка"));
    tr.append(x);
    for (let i = 1; i < kColumns.length; ++i) tr.append(cell(row.columns[kColumns[i]], i));
    return tr;
  }

  function showReport(report) {
    const out = $("report");
    if (report.status === 2) {
      out.replaceChildren(element("p", "message", "Проверить нельзя: " + report.error + "."));
      return;
    }
    const nodes = [element("p", "heading",
      "Проверка таблицы функции " + report.function + " (вариант " + report.entry + ")")];
    const summary = element("p", "summary",
      "Совпало строк: " + report.summary.matchedRows + " из " + report.summary.referenceRows + ".");
    nodes.push(summary);
    if (report.encoding !== "utf-8") nodes.push(element("p", "hint", "Кодировка текста: " + report.encoding + "."));

    const table = element("table", "report");
    table.append(element("caption", "sr-only", "Проверка по строкам"));
    const head = element("tr");
    for (const name of ["Строка", ...kColumns]) {
      const th = element("th", "", name);
      th.scope = "col";
      head.append(th);
    }
    table.append(element("thead"), element("tbody"));
    table.tHead.append(head);
    table.tBodies[0].append(...report.rows.map(reportRow));
    const scroll = element("div", "scroll");
    scroll.tabIndex = 0;
    scroll.setAttribute("role", "region");
    scroll.setAttribute("aria-label", "Проверка по строкам");
    scroll.append(table);
    nodes.push(scroll);

    const verdicts = new Set(report.rows.flatMap((row) => kColumns.map((c) => row.columns[c].verdict)));
    if (verdicts.has("near"))
      nodes.push(element("p", "hint", "✓* — совпадает с точностью до округления: последней цифры или x при шаге в float."));
    if (verdicts.has("double"))
      nodes.push(element("p", "hint", "✓d — совпадает с той же таблицей, посчитанной в double: так тоже верно."));
    if (report.diagnoses.length > 0) {
      const list = element("ul", "diagnoses");
      for (const d of report.diagnoses) {
        const item = element("li");
        item.dataset.name = d.name;
        item.append(element("span", "name", "Ошибка (" + d.name + "): "), element("span", "text", d.message));
        list.append(item);
      }
      nodes.push(list);
    } else if (report.status === 0) {
      nodes.push(element("p", "ok", "Таблица совпадает с эталоном."));
    }
    out.replaceChildren(...nodes);
  }

  // The check runs in a worker of its own where the browser allows one, else
  // here. Only the answer to the latest request is shown.
  let checker = null;
  let lastRequest = 0;
  const pending = new Map(); // request id -> {entry, input, resolve}

  function startChecker() {
    try {
      checker = new Worker("check_worker.js");
    } catch (error) {
      return;
    }
    // A worker that cannot start or cannot load the module: what it was asked
    // is checked here instead.
    const giveUp = () => {
      checker = null;
      document.documentElement.dataset.checkedIn = "page";
      for (const request of pending.values()) request.resolve(lab.check(request.entry, request.input));
      pending.clear();
    };
    checker.onerror = giveUp;
    checker.onmessage = (event) => {
      if (event.data.ready) document.documentElement.dataset.checkerReady = "true";
      if (event.data.failed) giveUp();
      const request = pending.get(event.data.id);
      pending.delete(event.data.id);
      if (request) request.resolve(event.data.json);
    };
  }

  // Where the last check ran ("worker" or "page"), for the browser test.
  function checkJson(entry, input) {
    document.documentElement.dataset.checkedIn = checker ? "worker" : "page";
    if (!checker) return Promise.resolve(lab.check(entry, input));
    const id = ++lastRequest;
    return new Promise((resolve) => {
      pending.set(id, { entry, input, resolve });
      checker.postMessage({ id, entry, input });
    });
  }

  // Text from the box reaches the check as UTF-8; a file's bytes go as they
  // are, and the check finds their encoding itself.
  function runCheck(input) {
    if (shownEntry < 0) return Promise.resolve(null);
    const request = ++latestCheck;
    const out = $("report");
    out.setAttribute("aria-busy", "true");
    out.replaceChildren(element("p", "hint", "Проверка…"));
    return checkJson(shownEntry, input).then((json) => {
      if (request !== latestCheck) return null; // a newer check, or another entry
      const report = JSON.parse(json);
      out.removeAttribute("aria-busy");
      showReport(report);
      return report;
    });
  }

  function checkFile(file) {
    if (!file) return;
    if (file.size > kMaxInput) {
      $("report").replaceChildren(element("p", "message",
        "Проверить нельзя: файл больше 16 МиБ — это не вывод программы из лабораторной работы."));
      return;
    }
    file.arrayBuffer().then((buffer) => {
      const bytes = new Uint8Array(buffer);
      // The box shows the text the check read, decoded as the check found it.
      runCheck(bytes).then((report) => {
        const decoderName = report && { "utf-8": "utf-8", "windows-1251": "windows-1251", "cp866": "ibm866" }[report.encoding];
        if (report && report.status !== 2 && decoderName)
          $("student").value = new TextDecoder(decoderName).decode(bytes);
      });
    });
  }

  function setUpCheck() {
    const box = $("student");
    $("check-form").addEventListener("submit", (event) => {
      event.preventDefault();
      runCheck(box.value);
    });
    box.addEventListener("input", (event) => {
      if (event.inputType === "insertFromPaste" || event.inputType === "insertFromDrop") runCheck(box.value);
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
      if (shownEntry >= 0) checkFile(event.dataTransfer.files[0]);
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
    $("terms-double").addEventListener("change", () => {
      if (shownTermsRow >= 0) showTerms(shownTermsRow);
    });
    $("plot-kind").addEventListener("change", showPlot);
    setUpCheck();
    startChecker();
    window.addEventListener("hashchange", onHashChange);
    onHashChange();
    window.seriesLabTimings.ready = performance.now();
    document.documentElement.dataset.ready = "true";
  }

  createSeriesLab().then(start, (error) => {
    $("loading").className = "message";
    $("loading").textContent = "Не удалось загрузить модуль страницы: " + error +
      (location.protocol === "file:" ? ". Откройте страницу через веб-сервер, а не как файл." : "");
  });
})();
