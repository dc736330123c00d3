#!/usr/bin/env python3
"""The page in headless Chromium, served from 127.0.0.1 as a web server would.

Looks at the first screen on a laptop and a phone (the variant's number and
the paste box in sight), searches, opens entry 3 and reads its eleven rows,
opens a table by its address, pastes a student's output and drops or opens
files (code page 1251, UTF-16, 15 MB while a heartbeat measures the page's
longest pause) into the check, and opens the one-file page as file://. Saves
screenshots and reports how long the first table took to appear (not asserted).

Usage: browser_test.py SITE FIXTURES SCREENSHOT_DIR (SERIESLAB_WEB_SITE overrides SITE)
"""
import atexit
import base64
import functools
import http.server
import os
import shutil
import sys
import tempfile
import threading
import time

from selenium import webdriver
from selenium.common.exceptions import StaleElementReferenceException, TimeoutException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

SITE, FIXTURES, SHOTS = sys.argv[1:4]
SITE = os.environ.get("SERIESLAB_WEB_SITE") or SITE
MAX_SITE_BYTES = 1_000_000
ONE_FILE = "serieslab.html"
TEMP = tempfile.mkdtemp(prefix="serieslab-web-test-")  # files the test opens
# Gone however the test ends, a skip before it starts among them.
atexit.register(shutil.rmtree, TEMP, True)
# A course's output: variant 5 of the course file below, entry 37 at a = 0.1, b = 0.8, N = 20, E = 1e-4.
COURSE_OUTPUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures", "course",
                             "atan_output.txt")

# Entry 3's table as the program prints it: X, SN, SE, Y.
ENTRY_3_ROWS = [
    ("-0.700000", "0.671141", "0.668910", "0.671141"),
    ("-0.540000", "0.774234", "0.775866", "0.774234"),
    ("-0.380000", "0.873820", "0.873440", "0.873820"),
    ("-0.220000", "0.953834", "0.953943", "0.953834"),
    ("-0.060000", "0.996413", "0.996400", "0.996413"),
    ("0.100000", "0.990099", "0.990100", "0.990099"),
    ("0.260000", "0.936680", "0.936970", "0.936680"),
    ("0.420000", "0.850051", "0.849228", "0.850051"),
    ("0.580000", "0.748279", "0.747195", "0.748279"),
    ("0.740000", "0.646162", "0.649023", "0.646162"),
    ("0.900000", "0.552832", "0.556826", "0.552486"),
]

failures = []
SERVER = None  # the file server, which the last step stops


def expect(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message, flush=True)
    return condition


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript"}

    def log_message(self, *args):
        pass


def start_server():
    handler = functools.partial(QuietHandler, directory=SITE)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def start_browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for flag in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--disable-dev-shm-usage", "--user-data-dir=" + profile, "--window-size=1280,900"):
        options.add_argument(flag)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def wait(driver, condition, what, seconds=20):
    try:
        # The page redraws as the worker answers: an element read as it is
        # replaced is read again.
        return WebDriverWait(driver, seconds, ignored_exceptions=(StaleElementReferenceException,)).until(
            lambda d: condition(d))
    except TimeoutException:
        expect(False, "timed out waiting for " + what)
        return None


def open_page(driver, base, address):
    driver.get("about:blank")
    driver.get(base + address)
    return wait(driver, lambda d: d.execute_script(
        "return document.documentElement.dataset.ready && !document.querySelector('#table-view[aria-busy]')"),
                "the page to load " + address)


def catalogue_numbers(driver):
    return [int(n.text) for n in driver.find_elements(By.CSS_SELECTOR, "#catalogue .number")]


def table_rows(driver):
    return [tuple(cell.text for cell in tr.find_elements(By.CSS_SELECTOR, "th, td"))
            for tr in driver.find_elements(By.CSS_SELECTOR, "#values tbody tr")]


def save_full_page(driver, name, width, height):
    """A screenshot of the whole page, not only of the window, in a window of width x height."""
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": width < 600})
    page_height = driver.execute_script("return document.documentElement.scrollHeight")
    shot = driver.execute_cdp_cmd("Page.captureScreenshot",
                                  {"format": "png", "captureBeyondViewport": True,
                                   "clip": {"x": 0, "y": 0, "width": width, "height": page_height, "scale": 1}})
    with open(os.path.join(SHOTS, name), "wb") as out:
        out.write(base64.b64decode(shot["data"]))


def read_fixture_path(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def read_fixture(name):
    with open(os.path.join(FIXTURES, name), "rb") as f:
        return f.read()


def search_and_table(driver, base):
    open_page(driver, base, "index.html")
    expect(catalogue_numbers(driver) == list(range(56)), "the catalogue lists entries 0 to 55")

    query = driver.find_element(By.ID, "query")
    query.send_keys("sqrt")
    found = catalogue_numbers(driver)
    expect(found == [10, 11, 12, 13, 38, 40, 51], "search 'sqrt' lists 10 11 12 13 38 40 51, not %s" % found)

    # Down arrow from the box into the list, down once more, Enter: entry 11.
    query.send_keys(Keys.ARROW_DOWN, Keys.ARROW_DOWN, Keys.ENTER)
    wait(driver, lambda d: d.execute_script("return location.hash") == "#11", "arrows and Enter to open entry 11")

    query.clear()
    query.send_keys("SIN")
    status = driver.find_element(By.ID, "search-status").text
    expect(catalogue_numbers(driver) == [] and "По Вашему запросу 'SIN' ничего не найдено" in status,
           "search 'SIN' finds nothing and says so: %r" % status)

    # Keyboard only: a formula and Enter open the first entry that holds it.
    query.clear()
    query.send_keys("1/(1+x*x)", Keys.ENTER)
    wait(driver, lambda d: d.execute_script("return location.hash") == "#3", "Enter to open entry 3")
    wait(driver, lambda d: len(table_rows(d)) == 11, "entry 3's rows")
    focused = driver.execute_script("return document.activeElement.id")
    expect(focused == "table-title", "the table's heading has the focus after Enter, not %r" % focused)
    heading = driver.find_element(By.ID, "table-title").text
    expect(heading == "Таблица значений функции 1/(1+x*x):", "entry 3's heading: %r" % heading)
    params = driver.find_element(By.ID, "params").text
    expect(params == "a=-0.7 b=0.9 E=0.010000000 N=35 N0=0", "entry 3's parameters: %r" % params)
    rows = [row[:4] for row in table_rows(driver)]
    expect(rows == ENTRY_3_ROWS, "entry 3's eleven rows: %s" % rows)
    headers = [th.text for th in driver.find_elements(By.CSS_SELECTOR, "#values thead th[scope=col]")]
    expect(headers[:4] == ["X", "SN", "SE", "Y"], "column headers: %s" % headers)
    row_headers = [th.text for th in driver.find_elements(By.CSS_SELECTOR, "#values tbody th[scope=row]")]
    expect(row_headers == [row[0] for row in ENTRY_3_ROWS], "each row is headed by its X: %s" % row_headers)

    # The series from inside: the curves drawn, a row's terms on a click, in
    # double on a tick, the errors' curves on a choice.
    wait(driver, lambda d: d.find_elements(By.CSS_SELECTOR, "#plot svg polyline, #plot svg path"),
         "entry 3's curves")
    driver.find_element(By.CSS_SELECTOR, "#values tbody tr:first-child button.terms-row").click()
    terms = driver.find_element(By.ID, "terms-text")
    wait(driver, lambda d: terms.is_displayed(), "row 0's terms")
    expect(terms.text.startswith("Члены ряда функции 1/(1+x*x) (вариант 3) при x = -0.7 (строка 0 таблицы)\n")
           and terms.text.rstrip().endswith("Y= 0.671141  terms=8"), "row 0's terms: %r" % terms.text[:200])
    driver.find_element(By.ID, "terms-double").click()
    wait(driver, lambda d: "в double" in terms.text.split("\n")[0], "row 0's terms in double")
    values_plot = driver.find_element(By.ID, "plot").get_attribute("innerHTML")
    driver.find_element(By.CSS_SELECTOR, "input[name=plot-kind][value=errors]").click()
    wait(driver, lambda d: d.find_element(By.ID, "plot").get_attribute("innerHTML") != values_plot,
         "the errors' curves")
    save_full_page(driver, "desktop-series.png", 1280, 800)

    # An entry by its number, the program's "2"; a number outside the catalogue
    # clears the table.
    number = driver.find_element(By.ID, "number")
    number.clear()
    number.send_keys("56", Keys.ENTER)
    status = driver.find_element(By.ID, "number-status").text
    expect(status == "Функция с номером = '56' отсутствует", "entry 56 is absent: %r" % status)
    expect(not driver.find_element(By.ID, "table-view").is_displayed(), "entry 56 leaves no table on screen")
    number.clear()
    number.send_keys("0", Keys.ENTER)
    wait(driver, lambda d: d.find_element(By.ID, "table-formula").text == "x/2", "entry 0 by number")
    expect(driver.find_element(By.ID, "number-status").text == "", "entry 0 clears the message")


def paste(driver, element, text):
    """Puts text on the clipboard and pastes it with Ctrl+V, as a student does."""
    driver.execute_cdp_cmd("Browser.grantPermissions",
                           {"permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
    element.click()
    driver.execute_async_script(
        "navigator.clipboard.writeText(arguments[0]).then(arguments[1], e => arguments[1](String(e)))",
        text)
    element.send_keys(Keys.CONTROL, "v")


def drop_file(driver, data, name):
    """Drops a file with these bytes on the paste box."""
    driver.execute_script("""
        const bytes = Uint8Array.from(atob(arguments[0]), c => c.charCodeAt(0));
        const files = new DataTransfer();
        files.items.add(new File([bytes], arguments[1], {type: "text/plain"}));
        document.getElementById("student").dispatchEvent(
            new DragEvent("drop", {dataTransfer: files, bubbles: true, cancelable: true}));
    """, base64.b64encode(data).decode("ascii"), name)


def check_report(driver, base):
    open_page(driver, base, "index.html#3")
    box = driver.find_element(By.ID, "student")
    paste(driver, box, read_fixture("mistake_se_skips_last_term.txt").decode("utf-8"))
    wait(driver, lambda d: d.find_elements(By.CSS_SELECTOR, "#report .summary"), "the report of the paste")
    summary = driver.find_element(By.CSS_SELECTOR, "#report .summary").text
    expect(summary == "Совпало строк: 1 из 11.", "summary of the pasted output: %r" % summary)
    names = [li.get_attribute("data-name") for li in driver.find_elements(By.CSS_SELECTOR, "#report .diagnoses li")]
    expect(names == ["se-skips-last-term"], "the pasted output's diagnosis: %s" % names)
    shown = driver.find_element(By.CSS_SELECTOR, "#report .diagnoses li").text
    expect(shown.startswith("Ошибка: SE: ") and shown.endswith(" (se-skips-last-term)"),
           "the diagnosis says its name in a bracket after the sentence: %s" % shown)
    # The verdict and the diagnosis come before the rows, and so does what
    # their marks mean (this output has a value right to its rounding, ✓*).
    order = driver.execute_script("return Array.from(document.getElementById('report').children, e => e.className)")
    expect(order[:4] == ["heading", "verdict", "summary", "diagnoses"] and order[4:] == ["hint", "scroll"],
           "the report gives the verdict, the diagnosis and the marks before the rows: %s" % order)
    expect(driver.find_element(By.CSS_SELECTOR, "#report > p.hint").text.startswith("✓* — "),
           "the hint before the rows explains ✓*")
    verdict = driver.find_element(By.CSS_SELECTOR, "#report .verdict").text
    expect(verdict == "Не сдано: SE без последнего члена (se-skips-last-term).",
           "the verdict names the mistake before the row count: %r" % verdict)
    first_se = driver.find_element(By.CSS_SELECTOR, "#report tbody tr:first-child td:nth-child(5)").text
    expect(first_se == "0.675693 ≠ 0.668910", "the first row's SE, the student's and the table's: %r" % first_se)
    # Rows numbered as terms counts them, the output's line beside.
    first_numbers = [td.text for td in driver.find_elements(By.CSS_SELECTOR, "#report tbody tr:first-child td")[:2]]
    expect(first_numbers == ["0", "4"], "the first row: table row 0, line 4 of the output, not %s" % first_numbers)
    report_rows = driver.find_elements(By.CSS_SELECTOR, "#report tbody tr")
    expect(len(report_rows) == 11, "the report has a row for each of the 11 rows, not %d" % len(report_rows))
    checked_in = driver.execute_script("return document.documentElement.dataset.checkedIn")
    expect(checked_in == "worker", "the check ran in its worker, not in %r" % checked_in)

    # Each failing row opens its terms: the same text as the value table's own
    # button for that row (rows counted from 0), and a matching row has none.
    links = driver.find_elements(By.CSS_SELECTOR, "#report tbody tr button.terms-row")
    statuses = [tr.get_attribute("class") for tr in report_rows]
    expect(len(links) == statuses.count("differs") == 10, "a terms link on each of the 10 failing rows: %d, %s"
           % (len(links), statuses))
    terms = driver.find_element(By.ID, "terms-text")
    shown = lambda d: terms.is_displayed() and not terms.get_attribute("aria-busy")
    for link in (links[0], links[-1]):
        row = int(link.get_attribute("data-row"))
        link.click()
        wait(driver, shown, "the terms of the report's row %d" % row)
        from_report = terms.text
        expect("(строка %d таблицы)" % row in from_report, "the report's row %d shows its terms" % row)
        driver.find_elements(By.CSS_SELECTOR, "#values tbody button.terms-row")[row].click()
        wait(driver, shown, "the terms of table row %d" % row)
        expect(terms.text == from_report, "the report's row %d opens the terms of table row %d" % (row, row))
    expect(links[0].get_attribute("data-row") != links[-1].get_attribute("data-row"),
           "the first and the last failing rows open different rows")

    # Values that cannot be checked at a coarse X off the grid: a "?" of their
    # own, explained before the rows, not a red ≠.
    driver.execute_script("arguments[0].value = ''", box)
    paste(driver, box, read_fixture("programs/coarse_x_wrong_step_3/output.txt").decode("utf-8"))
    wait(driver, lambda d: d.find_elements(By.CSS_SELECTOR, "#report td span.near")
         and d.find_element(By.CSS_SELECTOR, "#report .summary").text != summary, "the coarse X's report")
    marks = [s.text for s in driver.find_elements(By.CSS_SELECTOR, "#report td span.near")]
    expect(marks and all(m.startswith("? ") for m in marks), "uncheckable values are marked ?: %s" % marks[:3])
    expect(any(p.text.startswith("? — нельзя проверить при этом X")
               for p in driver.find_elements(By.CSS_SELECTOR, "#report > p.hint")),
           "the hint before the rows explains ?")

    # A file in code page 1251 dropped on the box: its bytes reach the check,
    # which finds the encoding; the box shows the text decoded.
    drop_file(driver, read_fixture("float_printf_cp1251.txt"), "output.txt")
    wait(driver, lambda d: "11 из 11" in d.find_element(By.CSS_SELECTOR, "#report .summary").text,
         "the report of the dropped file")
    expect("Кодировка текста: windows-1251" in driver.find_element(By.ID, "report").text,
           "the report names the dropped file's code page")
    expect("Лабораторная работа №3" in box.get_attribute("value"), "the box shows the dropped file decoded")
    source = driver.find_element(By.ID, "student-source").text
    expect(source.startswith("Проверяется файл «output.txt», ") and source.endswith("в поле — весь его текст."),
           "the box names the dropped file: %r" % source)

    # A UTF-16 file opened, as Windows PowerShell writes one, and then another:
    # the box shows each as it is checked.
    text = read_fixture("mistake_se_skips_last_term.txt").decode("utf-8")
    for name, data, summary in (("utf16.txt", "\ufeff".encode("utf-16-le") + text.encode("utf-16-le"), "1 из 11"),
                                ("cp1251.txt", read_fixture("float_printf_cp1251.txt"), "11 из 11")):
        path = os.path.join(TEMP, name)
        with open(path, "wb") as out:
            out.write(data)
        driver.find_element(By.ID, "student-file").send_keys(path)
        wait(driver, lambda d: summary in d.find_element(By.CSS_SELECTOR, "#report .summary").text
             and name in d.find_element(By.ID, "student-source").text, "the report of the opened " + name)
        shown = box.get_attribute("value").replace("\r\n", "\n")
        expected = data.decode("utf-16" if name == "utf16.txt" else "cp1251").replace("\r\n", "\n")
        expect(shown == expected, "the box shows the opened %s: %r" % (name, shown[:80]))

    # Nothing to check.
    box.send_keys(Keys.CONTROL, "a", Keys.DELETE)
    driver.find_element(By.CSS_SELECTOR, "#check-form button[type=submit]").click()
    wait(driver, lambda d: d.find_elements(By.CSS_SELECTOR, "#report .message"), "the empty box's message")
    message = driver.find_element(By.CSS_SELECTOR, "#report .message").text
    expect("вывод программы пуст" in message, "an empty box is refused with the check's message: %r" % message)


def address_and_phone(driver, base):
    open_page(driver, base, "index.html#7")
    expect(driver.find_element(By.ID, "table-formula").text == "(x*x-pi*pi/3)/4",
           "index.html#7 opens entry 7's table at once")
    first_table = driver.execute_script("return window.seriesLabTimings.firstTable")
    print("first table (entry 7, opened as index.html#7) shown %.0f ms after the page's start" % first_table)

    # A bad address says what a bad number says, and clears the table shown.
    bad_number = "Введите номер функции: целое число от 0 до 55"
    for address, message in (("#99", "Функция с номером = '99' отсутствует"),
                              ("#56", "Функция с номером = '56' отсутствует"),
                              ("#-1", "Функция с номером = '-1' отсутствует"),
                              ("#abc", bad_number), ("#3x", bad_number)):
        open_page(driver, base, "index.html" + address)
        expect(not driver.find_element(By.ID, "table-view").is_displayed(), address + " shows no table")
        status = driver.find_element(By.ID, "number-status").text
        expect(status == message, "%s says %r, not %r" % (address, message, status))
    open_page(driver, base, "index.html#3")
    driver.execute_script("location.hash = '#abc'")
    wait(driver, lambda d: not d.find_element(By.ID, "table-view").is_displayed(), "#abc to clear entry 3's table")
    status = driver.find_element(By.ID, "number-status").text
    expect(status == bad_number, "#abc after #3 says %r, not %r" % (bad_number, status))
    number = driver.find_element(By.ID, "number")
    number.clear()
    number.send_keys("abc", Keys.ENTER)
    expect(driver.find_element(By.ID, "number-status").text == bad_number, "the number 'abc' says the same")

    open_page(driver, base, "index.html#3")
    driver.find_element(By.CSS_SELECTOR, "a.skip").send_keys(Keys.ENTER)  # an anchor, not an entry
    expect(driver.find_element(By.ID, "table-view").get_attribute("hidden") is None,
           "following the skip link keeps the table")
    save_full_page(driver, "desktop.png", 1280, 900)

    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": 375, "height": 740, "deviceScaleFactor": 1, "mobile": True})
    overflow = driver.execute_script(
        "return [document.documentElement.scrollWidth, window.innerWidth,"
        " document.getElementById('values').scrollWidth,"
        " document.querySelector('#table-view .scroll').clientWidth]")
    expect(overflow[0] <= overflow[1], "at 375 px the page does not scroll sideways: %s" % overflow)
    expect(overflow[2] <= overflow[3], "at 375 px the value table fits without scrolling: %s" % overflow)
    # The curves drawn again for the phone's width: their text at its own size.
    scale = lambda d: d.execute_script(
        "const svg = document.querySelector('#plot svg');"
        " return svg ? svg.viewBox.baseVal.width / svg.getBoundingClientRect().width : 0")
    wait(driver, lambda d: 0 < scale(d) < 1.2, "the curves drawn for 375 px (picture units a pixel: %s)" % scale(driver))
    save_full_page(driver, "phone.png", 375, 740)
    driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})


def course_parameters(driver, base):
    """A course's parameters in the address and the form; a course.csv beside the page."""
    open_page(driver, base, "index.html#3?a=0.1&b=0.9&n=20&e=0.0001")
    params = driver.find_element(By.ID, "params").text
    expect(params.startswith("a=0.1 b=0.9 E=0.000100000 N=20 N0=0"), "the course's parameter line: %r" % params)
    expect("параметры курса; в каталоге a=-0.7 E=0.010000000 N=35" in params, "what the course changes: %r" % params)
    rows = table_rows(driver)
    expect(rows and rows[0][0] == "0.100000" and rows[-1][0] == "0.900000", "the course's x: %s" % rows[:1])
    expect(driver.find_element(By.ID, "permalink").get_attribute("href").endswith("#3?a=0.1&b=0.9&n=20&e=0.0001"),
           "the table's address keeps its parameters")
    expect(driver.find_element(By.ID, "param-n").get_attribute("value") == "20", "the form shows N = 20")
    # The form changes them; a value that makes no table says why.
    field = driver.find_element(By.ID, "param-b")
    field.clear()
    field.send_keys("0.8", Keys.ENTER)
    wait(driver, lambda d: table_rows(d) and table_rows(d)[-1][0] == "0.800000", "b = 0.8 from the form")
    expect("b=0.8" in driver.execute_script("return location.hash"), "the form's b in the address")
    field = driver.find_element(By.ID, "param-b")
    field.clear()
    field.send_keys("3", Keys.ENTER)
    wait(driver, lambda d: "ряд не сходится" in d.find_element(By.ID, "number-status").text,
         "b = 3 refused: the series diverges")
    expect(not driver.find_element(By.ID, "table-view").is_displayed(), "no table at b = 3")

    # A course's own site: course.csv numbers the variants.
    site = os.path.join(TEMP, "course-site")
    shutil.copytree(SITE, site)
    with open(os.path.join(site, "course.csv"), "w", encoding="utf-8") as out:
        out.write("Вариант;Каталог;a;b;N;E\n;;0,1;;;0,0001\n5;37;;0,8;20;\n12;28;;1;10;\n")
    handler = functools.partial(QuietHandler, directory=site)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    try:
        own = "http://127.0.0.1:%d/" % server.server_address[1]
        open_page(driver, own, "index.html#5")
        wait(driver, lambda d: d.find_element(By.ID, "table-formula").text == "atan(x)", "the course's variant 5")
        params = driver.find_element(By.ID, "params").text
        expect(params.startswith("a=0.1 b=0.8 E=0.000100000 N=20"), "variant 5's parameters: %r" % params)
        hrefs = [a.get_attribute("href").split("#")[1] for a in driver.find_elements(By.CSS_SELECTOR, "#catalogue a")]
        expect(hrefs[:2] == ["f0", "f1"], "the catalogue's entries are #fK beside a course: %s" % hrefs[:2])
        box = driver.find_element(By.ID, "student")
        paste(driver, box, read_fixture_path(COURSE_OUTPUT))
        wait(driver, lambda d: d.find_elements(By.CSS_SELECTOR, "#report .summary"), "the course's check")
        summary = driver.find_element(By.CSS_SELECTOR, "#report .summary").text
        expect(summary == "Совпало строк: 11 из 11.", "variant 5's output checked at its parameters: %r" % summary)
        open_page(driver, own, "index.html#7")
        expect(driver.find_element(By.ID, "number-status").text == "В курсе нет варианта 7", "no variant 7")
        open_page(driver, own, "index.html#f3")
        expect(driver.find_element(By.ID, "table-formula").text == "1/(1+x*x)", "#f3 is the catalogue's entry 3")
    finally:
        server.shutdown()
        server.server_close()


def offline(driver, base):
    """Once loaded, the page needs no server: tables, search and check still work."""
    open_page(driver, base, "index.html#3")
    wait(driver, lambda d: d.execute_script("return document.documentElement.dataset.checkerReady"),
         "the check's worker to load its module")
    SERVER.shutdown()
    driver.execute_script("location.hash = '#45'")
    wait(driver, lambda d: d.find_element(By.ID, "table-formula").text == "log(1+x)/x", "entry 45 offline")
    expect(len(table_rows(driver)) == 11, "entry 45's table offline has 11 rows")
    paste(driver, driver.find_element(By.ID, "student"), read_fixture("mistake_se_skips_last_term.txt").decode("utf-8"))
    wait(driver, lambda d: d.find_elements(By.CSS_SELECTOR, "#report .summary"), "a check offline")
    names = [li.get_attribute("data-name") for li in driver.find_elements(By.CSS_SELECTOR, "#report .diagnoses li")]
    expect(names == ["other-entry"], "entry 3's output checked against entry 45 offline: %s" % names)


def in_sight(driver, element_id):
    """The element's box and whether all of it is inside the window, unscrolled."""
    return driver.execute_script("""
        const box = document.getElementById(arguments[0]).getBoundingClientRect();
        return [Math.round(box.top), Math.round(box.bottom), Math.round(box.right),
                box.top >= 0 && box.bottom <= innerHeight && box.left >= 0 && box.right <= innerWidth
                && scrollY === 0];""", element_id)


def first_screen(driver, base):
    """The check is what a student sees first, on a laptop and on a phone."""
    for name, width, height in (("laptop", 1366, 768), ("phone", 375, 812)):
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                               {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": width < 600})
        for address in ("index.html", "index.html#3"):
            open_page(driver, base, address)
            for element_id in ("number", "student"):
                box = in_sight(driver, element_id)
                expect(box[3], "%s at %dx%d: #%s in the first screen (top, bottom, right: %s)"
                       % (address, width, height, element_id, box[:3]))
        shot = driver.execute_cdp_cmd("Page.captureScreenshot", {"format": "png"})
        with open(os.path.join(SHOTS, "first-screen-%s.png" % name), "wb") as out:
            out.write(base64.b64decode(shot["data"]))
        paste(driver, driver.find_element(By.ID, "student"),
              read_fixture("mistake_se_skips_last_term.txt").decode("utf-8"))
        wait(driver, lambda d: d.find_elements(By.CSS_SELECTOR, "#report .summary"), "the report at %dx%d" % (width, height))
        overflow = driver.execute_script(
            "return [document.documentElement.scrollWidth, innerWidth,"
            " document.querySelector('#report table').scrollWidth,"
            " document.querySelector('#report .scroll').clientWidth]")
        expect(overflow[0] <= overflow[1] and overflow[2] <= overflow[3],
               "at %dx%d the report needs no sideways scroll (page, window, rows, their box): %s"
               % (width, height, overflow))
        if width < 600:
            # Stacked rows still say which column each value is, and a wrong
            # value keeps the student's and the table's numbers on one line.
            se = driver.find_element(By.CSS_SELECTOR, "#report tbody tr:first-child td[data-column=SE]")
            label = driver.execute_script(
                "return getComputedStyle(arguments[0], '::before').content", se)
            expect(label == '"SE "', "a stacked value is headed by its column: %r" % label)
            expect(se.size["height"] < 30, "the ≠ value stays on one line: %s" % se.size)
        save_full_page(driver, "%s-check.png" % name, width, height)
    driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})


def before_entry(driver, base):
    """A file dropped before a variant is chosen waits for it and is checked then."""
    open_page(driver, base, "index.html")
    drop_file(driver, read_fixture("mistake_se_skips_last_term.txt"), "early.txt")
    wait(driver, lambda d: "Таблица значений функции 1/(1+x*x)" in d.find_element(By.ID, "student").get_attribute("value"),
         "the box to show the file dropped before an entry")
    message = driver.find_element(By.ID, "report").text
    expect(message.startswith("Введите номер варианта"), "a file before an entry asks for it: %r" % message)
    expect(driver.execute_script("return document.activeElement.id") == "number", "the number field has the focus")
    driver.find_element(By.ID, "number").send_keys("3", Keys.ENTER)
    wait(driver, lambda d: d.find_elements(By.CSS_SELECTOR, "#report .summary"), "the waiting file's report")
    summary = driver.find_element(By.CSS_SELECTOR, "#report .summary").text
    expect(summary == "Совпало строк: 1 из 11.", "the file dropped early, checked for entry 3: %r" % summary)


HEARTBEAT = """
    window.heartbeat = {last: performance.now(), longest: 0, longestTask: 0};
    new PerformanceObserver(list => {
      for (const task of list.getEntries()) heartbeat.longestTask = Math.max(heartbeat.longestTask, task.duration);
    }).observe({type: "longtask"});
    window.heartbeat.timer = setInterval(() => {
      const now = performance.now();
      heartbeat.longest = Math.max(heartbeat.longest, now - heartbeat.last);
      heartbeat.last = now;
    }, 5);"""


def longest_pause(driver):
    """The longest task on the page's thread the browser saw (0 when none took 50 ms); the longest
    gap between heartbeats is printed beside it, which on a busy machine also holds the time the
    page was given no processor."""
    time.sleep(0.3)  # the page's last steps after the report
    gap, task = driver.execute_script("clearInterval(heartbeat.timer); return [heartbeat.longest, heartbeat.longestTask]")
    print("  longest gap between heartbeats %.0f ms, longest task %.0f ms" % (gap, task))
    return task


def action_pauses(driver, base):
    """Each action on a loaded page, with the longest task it took on the page's thread printed (a
    timing is no verdict on a loaded machine): opening a table from the catalogue, changing the
    variant by its number, a row's terms, the other plot. What is computed is computed in the worker."""
    open_page(driver, base, "index.html")
    wait(driver, lambda d: d.execute_script("return document.documentElement.dataset.checkerReady"),
         "the worker to load its module")

    def measured(what, act, done):
        driver.execute_script(HEARTBEAT)
        act()
        wait(driver, done, what)
        print("%s: the page's longest task %.0f ms" % (what, longest_pause(driver)), flush=True)

    plot = lambda d: d.find_element(By.ID, "plot").get_attribute("innerHTML")
    measured("opening table 55 from the catalogue",
             lambda: driver.find_element(By.CSS_SELECTOR, "#catalogue a[href='#55']").click(),
             lambda d: len(table_rows(d)) == 11 and "svg" in plot(d))
    before = plot(driver)
    number = driver.find_element(By.ID, "number")
    number.clear()
    measured("changing the variant to 0 by its number", lambda: number.send_keys("0", Keys.ENTER),
             lambda d: d.find_element(By.ID, "table-formula").text == "x/2" and plot(d) not in ("", before))
    terms = driver.find_element(By.ID, "terms-text")
    measured("opening row 10's terms",
             lambda: driver.find_elements(By.CSS_SELECTOR, "#values tbody button.terms-row")[10].click(),
             lambda d: terms.is_displayed() and "(строка 10 таблицы)" in terms.text)
    before = plot(driver)
    measured("the errors' plot",
             lambda: driver.find_element(By.CSS_SELECTOR, "input[name=plot-kind][value=errors]").click(),
             lambda d: plot(d) != before and "svg" in plot(d))
    computed_in = driver.execute_script("return document.documentElement.dataset.computedIn")
    expect(computed_in == "worker", "tables, terms and plots computed in the worker, not in %r" % computed_in)


def big_input(driver, base):
    """15 MB opened and pasted: the box shows only the beginning and the report comes from the
    worker; 17 MB pasted is refused. The page's longest task is printed as a measurement (a timing
    under a loaded machine is no verdict)."""
    open_page(driver, base, "index.html#3")
    wait(driver, lambda d: d.execute_script("return document.documentElement.dataset.checkerReady"),
         "the check's worker to load its module")
    table = read_fixture("mistake_se_skips_last_term.txt")
    path = os.path.join(TEMP, "big.txt")
    with open(path, "wb") as out:
        out.write(table * (15_000_000 // len(table) + 1))
    size = os.path.getsize(path)
    box = driver.find_element(By.ID, "student")

    driver.execute_script(HEARTBEAT)
    driver.find_element(By.ID, "student-file").send_keys(path)
    wait(driver, lambda d: d.find_elements(By.CSS_SELECTOR, "#report .summary") and box.get_attribute("value"),
         "the report of the 15 MB file", 120)
    longest = longest_pause(driver)
    print("opened file of %d bytes: the page's longest task %.0f ms" % (size, longest))
    shown = box.get_attribute("value")
    expect(shown.startswith(table.decode("utf-8")[:40]) and len(shown) <= 16 * 1024,
           "the box shows the 15 MB file's beginning: %d characters" % len(shown))
    source = driver.find_element(By.ID, "student-source").text
    expect(source == "Проверяется файл «big.txt», 14,3 МиБ; в поле — его начало.", "the box names the file: %r" % source)

    # A paste: the page's own part, from the paste event on, with the text
    # handed to the event as the browser hands it.
    for megabytes, refused in ((15, False), (17, True)):
        driver.execute_script("""
            window.pasted = new DataTransfer();
            pasted.setData("text/plain", arguments[0].repeat(Math.ceil(arguments[1] * 1048576 / arguments[0].length)));
            """, table.decode("utf-8"), megabytes)
        driver.execute_script(HEARTBEAT)
        driver.execute_script("""document.getElementById("student").dispatchEvent(
            new ClipboardEvent("paste", {clipboardData: pasted, bubbles: true, cancelable: true}));""")
        if refused:
            wait(driver, lambda d: d.find_elements(By.CSS_SELECTOR, "#report .message"), "a 17 MiB paste refused")
            message = driver.find_element(By.CSS_SELECTOR, "#report .message").text
            expect(message.startswith("Проверить нельзя: текст больше 16 МиБ"), "a 17 MiB paste: %r" % message)
        else:
            wait(driver, lambda d: "вставленный текст" in d.find_element(By.ID, "student-source").text
                 and d.find_elements(By.CSS_SELECTOR, "#report .summary"), "the 15 MiB paste's report", 120)
            shown = box.get_attribute("value")
            expect(0 < len(shown) <= 16 * 1024, "the box shows the 15 MiB paste's beginning: %d characters" % len(shown))
            pasted = len(table.decode("utf-8")) * -(-megabytes * 1048576 // len(table.decode("utf-8")))
            count = "{:,}".format(pasted).replace(",", "\u00a0")
            source = driver.find_element(By.ID, "student-source").text.replace(" ", "\u00a0")
            expect(source == "Проверяется вставленный текст, %s знаков; в поле — его начало.".replace(" ", "\u00a0")
                   % count, "the box names the paste and its length: %r" % source)
        longest = longest_pause(driver)
        print("pasted %d MiB: the page's longest task %.0f ms" % (megabytes, longest))

    # Ctrl+V itself: Chromium reads the clipboard on the page's thread before
    # any script of the page runs, the longer the text the longer. Printed,
    # not asserted.
    box.send_keys(Keys.CONTROL, "a", Keys.DELETE)
    driver.execute_cdp_cmd("Browser.grantPermissions", {"permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
    driver.execute_async_script("""
        const done = arguments[arguments.length - 1];
        navigator.clipboard.writeText(arguments[0].repeat(Math.ceil(15 * 1048576 / arguments[0].length)))
            .then(done, e => done(String(e)));""", table.decode("utf-8"))
    driver.execute_script(HEARTBEAT)
    box.send_keys(Keys.CONTROL, "v")
    wait(driver, lambda d: "вставленный текст" in d.find_element(By.ID, "student-source").text
         and d.find_elements(By.CSS_SELECTOR, "#report .summary"), "the report of 15 MiB pasted with Ctrl+V", 120)
    print("Ctrl+V of 15 MiB, the browser's reading of the clipboard included: longest task %.0f ms"
          % longest_pause(driver))


def one_file(driver, base):
    """serieslab.html opened from a disk: the table, the check in its worker, offline."""
    driver.get("about:blank")
    driver.get("file://" + os.path.abspath(os.path.join(SITE, "serieslab.html")) + "#3")
    wait(driver, lambda d: d.execute_script("return document.documentElement.dataset.ready"), "serieslab.html to load")
    wait(driver, lambda d: len(table_rows(d)) == 11, "serieslab.html#3 to show entry 3's 11 rows")
    wait(driver, lambda d: d.execute_script("return document.documentElement.dataset.checkerReady"),
         "serieslab.html's worker to load its module")
    drop_file(driver, read_fixture("float_printf_cp1251.txt"), "output.txt")
    wait(driver, lambda d: d.find_elements(By.CSS_SELECTOR, "#report .summary"), "a check in serieslab.html")
    summary = driver.find_element(By.CSS_SELECTOR, "#report .summary").text
    expect(summary == "Совпало строк: 11 из 11.", "serieslab.html checks a file: %r" % summary)
    checked_in = driver.execute_script("return document.documentElement.dataset.checkedIn")
    expect(checked_in == "worker", "serieslab.html checks in its worker, not in %r" % checked_in)


def browser_errors(driver):
    return [entry["message"] for entry in driver.get_log("browser") if entry["level"] == "SEVERE"]


def main():
    os.makedirs(SHOTS, exist_ok=True)
    size = sum(os.path.getsize(os.path.join(SITE, name)) for name in os.listdir(SITE) if name != ONE_FILE)
    print("page with its module: %d bytes" % size)
    expect(size < MAX_SITE_BYTES, "the page with its module is under 1 MB: %d bytes" % size)
    one_file_size = os.path.getsize(os.path.join(SITE, ONE_FILE))
    print("the page in one file, %s: %d bytes" % (ONE_FILE, one_file_size))
    expect(one_file_size < MAX_SITE_BYTES, "%s is under 1 MB: %d bytes" % (ONE_FILE, one_file_size))

    global SERVER
    server = SERVER = start_server()
    profile = tempfile.mkdtemp(prefix="serieslab-chromium-")
    driver = None
    try:
        base = "http://127.0.0.1:%d/" % server.server_address[1]
        driver = start_browser(profile)
        for step in (first_screen, search_and_table, check_report, before_entry, address_and_phone,
                     action_pauses, course_parameters, big_input, one_file, offline):
            started = time.monotonic()
            try:
                step(driver, base)
            except Exception as error:  # a step that breaks must not hide the others
                expect(False, "%s: %s: %s" % (step.__name__, type(error).__name__, error))
            errors = browser_errors(driver)
            expect(not errors, "%s: errors in the browser's console: %s" % (step.__name__, errors))
            print("%s: %.1f s" % (step.__name__, time.monotonic() - started), flush=True)
    finally:
        if driver is not None:
            driver.quit()
        server.shutdown()
        server.server_close()
        shutil.rmtree(profile, ignore_errors=True)
        shutil.rmtree(TEMP, ignore_errors=True)
    print("screenshots in " + SHOTS)
    if failures:
        print("%d failures" % len(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
