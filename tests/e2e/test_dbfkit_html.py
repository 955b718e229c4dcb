"""`dbfkit html` opened in a real browser (Debian's headless chromium,
driven over its DevTools pipe): what the index, a database page and the
cross-reference show, the filter after typing, phone width and print
media, --dump-dom and --screenshot; a fixture of hostile names that must
show as typed and never run script; and 2,000 tables, whose site must be
written and stay small."""
import os
import re
import shutil
import subprocess
import tempfile
import time
import json
import unittest

import browser
import dbfwrite
from require import require_tool

BUILD = os.environ.get("KORAL_BUILD", "")
DBFKIT = os.path.join(BUILD, "src", "dbfkit", "dbfkit")
SAFE_PAGE = re.compile(r"^[A-Za-z0-9_-]+\.html$")

ROWS = "JSON.stringify([...document.querySelectorAll('%s tbody tr')].map(r => [...r.cells].map(c => c.textContent)))"
VISIBLE = "JSON.stringify([...document.querySelectorAll('table.list>tbody')].filter(b => !b.hidden).map(b => b.id))"


def html(cwd, *args):
    p = subprocess.run([DBFKIT, "html", *args], cwd=cwd, stdin=subprocess.DEVNULL, capture_output=True,
                       timeout=600)
    return p.returncode, p.stdout.decode(), p.stderr.decode()


class HtmlSite(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="dbfkit_html_")
        self.data = os.path.join(self.dir, "data")
        self.out = os.path.join(self.dir, "site")
        os.makedirs(self.data)

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def need_browser(self):
        require_tool(browser.chromium() is not None, "chromium")

    def url(self, page):
        return "file://" + os.path.join(self.out, page)

    def shop(self):
        d = self.data
        dbfwrite.write_dictionary(os.path.join(d, "DBFDATA.DBF"), [
            ("CUSTOMER", "CUSTNO", "N", 5, 0), ("CUSTOMER", "NAME", "C", 30, 0), ("CUSTOMER", "CITY", "C", 15, 0),
            ("ORDERS", "ORDERNO", "N", 6, 0), ("ORDERS", "CUSTNO", "C", 6, 0), ("ORDERS", "TOTAL", "N", 9, 2),
            ("GONE", "X", "C", 1, 0), ("LAGER", "ST\x9aCK", "N", 4, 0)])
        dbfwrite.write_table(os.path.join(d, "CUSTOMER.DBF"),
                             [("CUSTNO", "N", 5, 0), ("NAME", "C", 25, 0), ("CITY", "C", 15, 0), ("NOTE", "M", 10, 0)],
                             [("1", "M\x81ller", "Z\x81rich", ""), ("2", "Smith", "York", "")], codepage_id=0x01)
        with open(os.path.join(d, "CUSTOMER.DBT"), "wb") as f:
            f.write(b"\x01" + bytes(511))
        dbfwrite.write_table(os.path.join(d, "ORDERS.DBF"),
                             [("ORDERNO", "N", 6, 0), ("CUSTNO", "C", 6, 0), ("TOTAL", "N", 9, 2)])
        dbfwrite.write_table(os.path.join(d, "extra.dbf"), [("A", "C", 1, 0)])
        # The dictionary's STÜCK in code page 437, the table's in 1252.
        dbfwrite.write_table(os.path.join(d, "LAGER.DBF"), [("ST\xdcCK", "N", 4, 0)], codepage_id=0x03)
        rc, out, err = html(self.dir, "data", "-o", "site")
        self.assertEqual((rc, err), (0, ""))
        self.assertEqual(out, "site/index.html: 4 databases, 7 field names\n")
        self.assertEqual(sorted(os.listdir(self.out)),
                         ["db-CUSTOMER.html", "db-GONE.html", "db-LAGER.html", "db-ORDERS.html", "index.html", "xref.html"])

    def test_the_pages_as_the_browser_shows_them(self):
        self.need_browser()
        self.shop()
        b = browser.Browser()
        try:
            b.open(self.url("index.html"))
            self.assertEqual(b.eval("document.title"), "Data dictionary")
            rows = json.loads(b.eval(ROWS % "#databases"))
            self.assertEqual(rows, [
                ["CUSTOMER", "3", "CUSTOMER.DBF", "2", "2026-12-30", "437 US DOS (the code-page byte 0x01)",
                 "CUSTOMER.DBT", "differs in 2 fields"],
                ["GONE", "1", "", "", "", "", "", "missing"],
                ["LAGER", "1", "LAGER.DBF", "0", "2026-12-30", "1252 Windows ANSI (the code-page byte 0x03)", "",
                 "differs in 2 fields"],
                ["ORDERS", "3", "ORDERS.DBF", "0", "2026-12-30",
                 "437 US DOS (the default: the table does not state one)", "", "agrees"]])
            self.assertEqual(json.loads(b.eval(ROWS % "#unknown")), [["extra.dbf"]])
            self.assertIn("4 databases compared: 1 agrees, 3 differ; 1 table not in the dictionary",
                          b.eval("document.body.innerText"))
            # The database page: both sides, the difference, the other uses.
            b.open(self.url(b.eval("document.querySelector('#databases a').getAttribute('href')")))
            self.assertEqual(b.eval("location.pathname").rsplit("/", 1)[1], "db-CUSTOMER.html")
            self.assertEqual(json.loads(b.eval(ROWS % "#fields")), [
                ["1", "CUSTNO", "N(5)", "1", "CUSTNO", "N(5)", "", "ORDERS C(6)"],
                ["2", "NAME", "C(30)", "2", "NAME", "C(25)", "width", ""],
                ["3", "CITY", "C(15)", "3", "CITY", "C(15)", "", ""],
                ["", "", "", "4", "NOTE", "M(10)", "only in table", ""]])
            self.assertEqual(b.eval("document.querySelector('#fields a').getAttribute('href')"),
                             "xref.html#f-CUSTNO")
            self.assertEqual(b.eval("document.querySelector('#fields a').className"), "diff")
            self.assertEqual(b.eval("[...document.querySelectorAll('#fields tr.diff')].length"), 2)
            self.assertIn("2 records, last update 2026-12-30", b.eval("document.body.innerText"))
            # The cross-reference: the name that disagrees first, then the rest.
            b.open(self.url("xref.html"))
            self.assertEqual(json.loads(b.eval(ROWS % "#disagree")), [
                ["CUSTNO", "CUSTOMER", "N(5)", "1", "differs"], ["", "ORDERS", "C(6)", "2", "differs"]])
            self.assertEqual([r[0] for r in json.loads(b.eval(ROWS % "#agree"))],
                             ["CITY", "NAME", "ORDERNO", "ST\u00dcCK", "TOTAL", "X"])
            self.assertEqual(b.eval("document.querySelector('#agree a[href=\"db-GONE.html\"]').textContent"), "GONE")
            # The filter narrows the lists as one types, and widens them again.
            self.assertEqual(len(json.loads(b.eval(VISIBLE))), 7)
            b.eval("document.getElementById('filter').focus()")
            b.type("ord")
            self.assertEqual(json.loads(b.eval(VISIBLE)), ["f-CUSTNO", "f-ORDERNO", "f-TOTAL"])
            self.assertEqual(b.eval("document.getElementById('shown').textContent"), "3 shown")
            b.type("erno")
            self.assertEqual(json.loads(b.eval(VISIBLE)), ["f-ORDERNO"])
            b.screenshot(os.path.join(self.dir, "xref-filtered.png"))
            b.eval("var f = document.getElementById('filter'); f.value = ''; f.dispatchEvent(new Event('input'))")
            self.assertEqual(len(json.loads(b.eval(VISIBLE))), 7)
            # Each side's text in its own code page.
            b.open(self.url("db-LAGER.html"))
            self.assertEqual(json.loads(b.eval(ROWS % "#fields")), [
                ["1", "ST\u00dcCK", "N(4)", "", "", "", "only in dictionary", ""],
                ["", "", "", "1", "ST\u00dcCK", "N(4)", "only in table", ""]])
            # At phone width the page does not run wider than the screen;
            # printed, the filter and the navigation are left out.
            b.open(self.url("db-CUSTOMER.html"))
            b.width(360)
            self.assertLessEqual(b.eval("document.documentElement.scrollWidth"), 360)
            self.assertLessEqual(b.eval("document.querySelector('h1').getBoundingClientRect().right"), 360)
            b.screenshot(os.path.join(self.dir, "phone.png"))
            self.assertEqual(b.eval("getComputedStyle(document.getElementById('filter')).display"), "inline-block")
            b.media("print")
            self.assertEqual(b.eval("getComputedStyle(document.getElementById('filter')).display"), "none")
            self.assertEqual(b.eval("getComputedStyle(document.querySelector('nav')).display"), "none")
        finally:
            b.close()
        with open(os.path.join(self.dir, "phone.png"), "rb") as f:
            self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")

    def test_dump_dom_and_screenshot(self):
        self.need_browser()
        self.shop()
        dom = browser.run_once(self.url("db-CUSTOMER.html"), "--dump-dom")
        self.assertIn("<h1>CUSTOMER</h1>", dom)
        self.assertIn("only in table", dom)
        shot = os.path.join(self.dir, "index.png")
        browser.run_once(self.url("index.html"), "--screenshot=" + shot, "--window-size=1000,700")
        with open(shot, "rb") as f:
            data = f.read()
        self.assertEqual(data[:8], b"\x89PNG\r\n\x1a\n")
        self.assertGreater(len(data), 5000, "a page with text, not a blank one")

    def test_hostile_names_show_as_typed_and_run_nothing(self):
        self.need_browser()
        d = self.data
        mark = "window.pwned=1"
        dbfwrite.write_dictionary(os.path.join(d, "DBFDATA.DBF"), [
            ("<u>U", "<script>", "C", 5, 0), ("<u>U", "&amp;", "C", 3, 0), ("<u>U", "'\"><b>", "C", 1, 0),
            ("<U>u", "Z", "C", 1, 0), ("../UP", "X", "C", 1, 0), ("..", "Y", "C", 1, 0),
            ("A B", "<img", "C", 1, 0)])
        dbfwrite.write_table(os.path.join(d, "<img src=x onerror=%s>.dbf" % mark), [("A", "C", 1, 0)])
        dbfwrite.write_table(os.path.join(d, "<script>%s<.dbf" % mark), [("<script>", "C", 5, 0)])
        rc, out, err = html(self.dir, "data", "-o", "site")
        self.assertEqual((rc, err), (0, ""))
        pages = sorted(os.listdir(self.out))
        self.assertEqual(sorted(os.listdir(self.dir)), ["data", "site"], "nothing written beside the site")
        self.assertEqual(len(pages), 2 + 4)
        for p in pages:
            self.assertRegex(p, SAFE_PAGE)
        b = browser.Browser()
        try:
            for page in pages:
                b.open(self.url(page))
                self.assertIsNone(b.eval("window.pwned"), page)
                self.assertEqual(b.eval("document.querySelectorAll('u, b, img, script').length"), 1, page)
            b.open(self.url("index.html"))
            names = [r[0] for r in json.loads(b.eval(ROWS % "#databases"))]
            self.assertEqual(names, ["..", "../UP", "<u>U", "A B"])
            self.assertEqual(json.loads(b.eval(ROWS % "#unknown")),
                             [["<img src=x onerror=%s>.dbf" % mark], ["<script>%s<.dbf" % mark]])
            # Every link goes to a page that exists.
            for href in json.loads(b.eval("JSON.stringify([...document.querySelectorAll('a')].map(a => a.getAttribute('href')))")):
                self.assertIn(href.split("#")[0], pages)
            b.open(self.url(b.eval("document.querySelector('#databases a[href^=\"db--3CU\"]').getAttribute('href')")))
            self.assertEqual([r[1] for r in json.loads(b.eval(ROWS % "#fields"))], ["<script>", "&amp;", "'\"><b>", "Z"])
            b.open(self.url("xref.html"))
            names = [r[0] for r in json.loads(b.eval(ROWS % "#agree"))]
            self.assertEqual(names, ["&amp;", "'\"><b>", "<img", "<script>", "X", "Y", "Z"])
            self.assertEqual(b.eval("document.getElementById('f--3CSCRIPT-3E').rows[0].cells[0].textContent"),
                             "<script>")
        finally:
            b.close()

    def test_two_thousand_tables_are_written_and_stay_small(self):
        entries = []
        for t in range(2000):
            name = "T%04d" % t
            fields = [("ID", "N", 6, 0), ("NAME", "C", 30, 0), ("F%d" % t, "C", 10, 0),
                      ("AMOUNT", "N", 10, 2 if t % 100 else 3), ("NOTE", "C", 40, 0)]
            for f in fields:
                entries.append((name,) + f)
            dbfwrite.write_table(os.path.join(self.data, name + ".DBF"), fields)
        dbfwrite.write_dictionary(os.path.join(self.data, "DBFDATA.DBF"), entries)
        start = time.time()
        rc, out, err = html(self.dir, "data", "-o", "site")
        took = time.time() - start
        self.assertEqual((rc, err), (0, ""))
        pages = os.listdir(self.out)
        self.assertEqual(len(pages), 2002)
        size = sum(os.path.getsize(os.path.join(self.out, p)) for p in pages)
        xref = os.path.getsize(os.path.join(self.out, "xref.html"))
        print("\n2,000 tables: %.1f s, %d pages, %d bytes (xref.html %d)" % (took, len(pages), size, xref))
        # A page per table of a few kilobytes; the other uses of the fields
        # held by every table are cut to a few links, not 2,000 each.
        self.assertLess(size, 2000 * 6000 + 2 * 1024 * 1024)
        with open(os.path.join(self.out, "db-T0001.html"), encoding="utf-8") as f:
            page = f.read()
        self.assertIn("1994 more</a>", page)
        self.assertIn("Comparison: agrees.", page)


if __name__ == "__main__":
    unittest.main()
