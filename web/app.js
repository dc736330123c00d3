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
    if (first && queryWord() !== "") {
      moveToTable = true;
      location.hash = first.getAttribute("href");
    }
  }

  // The number typed after "2" in the program: an integer, maybe signed. The
  // entry's number, or the message for any other text; the same for a number
  // typed in the box and one in the address after "#".
  function entryFromText(text) {
    if (!/^[+-]?\d+$/.test(text)) return { message: "Введите номер функции: целое число от 0 до " + (kEntryCount - 1) };
    const k = Number(text);
    if (k >= 0 && k < kEntryCount) return { k };
    return { message: "Функция с номером = '" + (Number.isSafeInteger(k) ? k : text) + "' отсутствует" };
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
    if (location.hash !== "#" + found.k) location.hash = "#" + found.k;
    else if (shownEntry !== found.k) showEntry(found.k);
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
    return { text, ...entryFromText(text) };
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
    ++latestCheck; // a check still running was for the entry shown before
    $("report").removeAttribute("aria-busy");
    $("report").replaceChildren();
    if (k < 0) {
      $("table-view").hidden = true;
      $("check-entry").textContent = "";
      document.title = kTitle;
      return;
    }
    showTable(lab.table(k));
    shownTermsRow = -1;
    $("terms-text").hidden = true;
    showPlot();
    if (window.seriesLabTimings.firstTable === undefined)
      window.seriesLabTimings.firstTable = performance.now();
    document.title = "Функция " + k + ": " + catalogue[k].formula + " — Лр.№3";
    $("number").value = String(k);
    $("check-entry").textContent = catalogue[k].formula;
    // What was given to check before the entry was chosen is checked now.
    if (waitingForEntry) runCheck();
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
    if (found.k !== shownEntry) showEntry(found.k);
    if (!moveToTable || shownEntry < 0) return;
    moveToTable = false;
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
    tr.append(element("td", "", row.row !== undefined ? String(row.row) : ""),
      element("td", "", row.line ? String(row.line) : ""));
    if (row.status === "missing") {
      const td = element("td", "", row.x + " ");
      tr.append(td);
      const note = element("td");
      note.colSpan = 3;
      const c = row.columns;
      note.append(element("span", "bad", "строки нет"),
        " (должно быть SN=" + c.SN.reference + " SE=" + c.SE.reference + " Y=" + c.Y.reference + ")");
      tr.append(note, termsCell(row));
      return tr;
    }
    const x = element("td", "", row.x);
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

  // The verdict and the diagnosis first, then the rows and what their marks mean.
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

    const verdicts = new Set(report.rows.flatMap((row) => kColumns.map((c) => row.columns[c].verdict)));
    if (verdicts.has("near"))
      nodes.push(element("p", "hint", "✓* — совпадает с точностью до округления: последней цифры или x при шаге в float."));
    if (verdicts.has("double"))
      nodes.push(element("p", "hint", "✓d — совпадает с той же таблицей, посчитанной в double: так тоже верно."));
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
        checker.postMessage({ id, entry, file: input });
        return;
      }
      const post = (from) => {
        if (!checker || !pending.has(id)) return;
        const last = from + kPartChars >= input.length;
        checker.postMessage({ id, entry, part: input.slice(from, from + kPartChars), last });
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
    $("catalogue").addEventListener("click", (event) => {
      if (event.target.closest("a")) moveToTable = true;
    });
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
      (location.protocol === "file:" ? ". Откройте serieslab.html: он работает и без веб-сервера." : "");
  });
})();
