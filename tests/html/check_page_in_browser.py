#!/usr/bin/python3
"""Opens a page of a compiled source in headless Chromium and checks what a
reader sees: the colours and weights of marked text, that text from the
source stays text, and that each report line's link lands on its token.

  check_page_in_browser.py PAGE [@EXPECTATIONS] [--navy TEXT] [--green TEXT]
      [--bold TEXT] [--plain TEXT] [--finding TEXT] [--shown TEXT]
      [--follow 'REPORT LINE=>TOKEN'] [--source FILE] [--screenshot PNG]

@EXPECTATIONS names a UTF-8 file of options, one a line ("--navy=TEXT");
empty lines and lines that begin with "#" are left out. Several pages are
checked in one browser when given one after the other, separated by "--".

TEXT is looked for in the source view (its first occurrence); every
character of it must have the style named. --plain: neither colour nor bold
nor background. --shown: the text is in the page as text. --source: copying
the whole source view gives the file's text, without line numbers. --follow:
clicking the report line that begins with REPORT LINE puts the target on an
element whose text is TOKEN. Besides, every page is checked for: no script
and nothing loaded, line anchors L1, L2, ... in order, and every report
link pointing at exactly one element that stands at the line:column shown.

Talks WebDriver's HTTP protocol to chromedriver with the standard library
only. Fails, with a message, when chromium or chromedriver is missing.
"""

import argparse
import base64
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

CHROMIUM_FLAGS = [
    "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--disable-dev-shm-usage", "--window-size=1000,800",
]

NAVY = "rgb(0, 0, 128)"
# chromedriver is on this machine: a proxy from the environment must not be asked.
NO_PROXY = urllib.request.build_opener(urllib.request.ProxyHandler({}))
GREEN = "rgb(0, 128, 0)"


class Failure(Exception):
    pass


class Browser:
    """One chromedriver with one Chromium session."""

    def __init__(self):
        chromium = shutil.which("chromium") or shutil.which("chromium-browser")
        driver = shutil.which("chromedriver")
        missing = [name for name, path in (("chromium", chromium), ("chromedriver", driver)) if not path]
        if missing:
            raise Failure("%s not found: install the Debian packages chromium and chromium-driver "
                          "(scripts/install-deps.sh does)" % " and ".join(missing))
        self.folder = tempfile.mkdtemp(prefix="page-browser-")
        self.session = None
        self.driver = None
        try:
            self.start(chromium, driver)
        except BaseException:
            self.close()
            raise

    def start(self, chromium, driver):
        self.log = os.path.join(self.folder, "chromedriver.log")
        out_path = os.path.join(self.folder, "chromedriver.out")
        with open(out_path, "wb") as out:
            # Port 0: chromedriver picks a free port and says which.
            self.driver = subprocess.Popen([driver, "--port=0", "--log-path=" + self.log],
                                           stdout=out, stderr=subprocess.STDOUT)
        port = None
        deadline = time.monotonic() + 20
        while port is None:
            with open(out_path, encoding="utf-8", errors="replace") as out:
                found = re.search(r"started successfully on port (\d+)", out.read())
            if found:
                port = int(found.group(1))
            elif self.driver.poll() is not None or time.monotonic() > deadline:
                with open(out_path, encoding="utf-8", errors="replace") as out:
                    raise Failure("chromedriver did not start:\n" + out.read())
            else:
                time.sleep(0.05)
        self.base = "http://127.0.0.1:%d" % port
        profile = os.path.join(self.folder, "profile")
        capabilities = {"capabilities": {"alwaysMatch": {
            "browserName": "chrome",
            "goog:chromeOptions": {"binary": chromium, "args": CHROMIUM_FLAGS + ["--user-data-dir=" + profile]},
        }}}
        self.session = self.command("POST", "/session", capabilities)["sessionId"]

    def command(self, method, path, body=None):
        data = None if body is None else json.dumps(body).encode("utf-8")
        request = urllib.request.Request(self.base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json; charset=utf-8"})
        try:
            with NO_PROXY.open(request, timeout=60) as response:
                return json.loads(response.read().decode("utf-8"))["value"]
        except urllib.error.HTTPError as error:
            detail = error.read().decode("utf-8", "replace")
            raise Failure("WebDriver %s %s failed: %s" % (method, path, detail[:2000])) from None

    def session_command(self, method, path, body=None):
        return self.command(method, "/session/%s%s" % (self.session, path), body)

    def open(self, url):
        self.session_command("POST", "/url", {"url": url})

    def run(self, script, *args):
        return self.session_command("POST", "/execute/sync", {"script": script, "args": list(args)})

    def click(self, css):
        element = self.session_command("POST", "/element", {"using": "css selector", "value": css})
        element_id = next(iter(element.values()))
        self.session_command("POST", "/element/%s/click" % element_id, {})

    def screenshot(self, path):
        with open(path, "wb") as png:
            png.write(base64.b64decode(self.session_command("GET", "/screenshot")))

    def close(self):
        try:
            if self.session:
                self.command("DELETE", "/session/" + self.session)
        finally:
            if self.driver:
                self.driver.terminate()
                try:
                    self.driver.wait(10)
                except subprocess.TimeoutExpired:
                    self.driver.kill()
                    self.driver.wait()
            shutil.rmtree(self.folder, ignore_errors=True)


# The characters of the first occurrence of a text in the source view, each
# with the computed style of the element that holds it.
STYLES_OF_TEXT = r"""
const wanted = arguments[0];
const source = document.querySelector('pre.src');
if (!source) return {error: 'the page has no source view'};
const walker = document.createTreeWalker(source, NodeFilter.SHOW_TEXT);
const chars = [];  // [character, element]
for (let node = walker.nextNode(); node; node = walker.nextNode())
  for (const c of node.data) chars.push([c, node.parentElement]);
const text = chars.map(c => c[0]).join('');
const at = text.indexOf(wanted);
if (at < 0) return {error: 'not in the source view'};
const first = Array.from(text.slice(0, at)).length;
return chars.slice(first, first + Array.from(wanted).length).map(([c, element]) => {
  const style = getComputedStyle(element);
  let background = 'rgba(0, 0, 0, 0)';
  for (let e = element; e && !e.classList.contains('l'); e = e.parentElement) {
    const b = getComputedStyle(e).backgroundColor;
    if (b !== 'rgba(0, 0, 0, 0)') { background = b; break; }
  }
  return {c, color: style.color, weight: style.fontWeight, background};
});
"""

# What every page must be: nothing active, nothing loaded, lines in order.
PAGE_FACTS = r"""
const active = [];
for (const e of document.querySelectorAll('*')) {
  for (const a of e.attributes)
    if (/^on/i.test(a.name) || /javascript:/i.test(a.value)) active.push(e.tagName + ' ' + a.name);
}
const lines = Array.from(document.querySelectorAll('pre.src > .l'), e => e.id);
return {
  charset: document.characterSet,
  scripts: document.scripts.length,
  embedded: document.querySelectorAll('link, img, iframe, object, embed, video, audio, source, base, form').length,
  resources: performance.getEntriesByType('resource').length,
  active,
  lines,
  lang: document.documentElement.lang,
  title: document.title,
};
"""

# Every report link: its target, and where that target stands. The column
# counts the characters of the line before the target.
LINKS = r"""
const links = Array.from(document.querySelectorAll('ol.report a'));
return links.map(a => {
  const href = a.getAttribute('href');
  const id = href.startsWith('#') ? href.slice(1) : null;
  const place = a.querySelector('.at');
  const result = {href, place: place ? place.textContent : null, report: a.textContent};
  if (id === null) return result;
  const targets = document.querySelectorAll('[id="' + id + '"]');
  result.count = targets.length;
  if (targets.length !== 1) return result;
  const target = targets[0];
  const line = target.classList.contains('l') ? target : target.closest('.l');
  if (!line) return result;
  result.line = Number(line.id.slice(1));
  const before = document.createRange();
  before.setStart(line, 0);
  if (target === line) before.setEnd(line, line.childNodes.length); else before.setEnd(target, 0);
  result.column = Array.from(before.toString()).length + 1;
  if (target === line) result.column -= 1;  // a break: the column just past the line's text
  result.text = target.textContent;
  return result;
});
"""

# The text of the source view, as copying all of it would give it.
COPIED_SOURCE = r"""
const source = document.querySelector('pre.src');
const selection = window.getSelection();
selection.removeAllRanges();
const range = document.createRange();
range.selectNodeContents(source);
selection.addRange(range);
const text = selection.toString();
selection.removeAllRanges();
return text;
"""

# After a click: the :target element and whether the reader can see it.
TARGET_AFTER_CLICK = r"""
const target = document.querySelector(':target');
if (!target) return null;
const box = target.getBoundingClientRect();
return {id: target.id, text: target.textContent, hash: location.hash,
        visible: box.bottom > 0 && box.top < window.innerHeight,
        background: getComputedStyle(target).backgroundColor};
"""

CLICK_REPORT_LINE = r"""
const wanted = arguments[0];
const links = Array.from(document.querySelectorAll('ol.report a'));
const index = links.findIndex(a => {
  const place = a.querySelector('.at');
  const report = a.textContent.slice(place ? place.textContent.length : 0);
  return report.startsWith(wanted);
});
if (index >= 0) links[index].setAttribute('data-follow', '');
return index;
"""


def check_page(browser, page, args, problems):
    browser.open("file://" + os.path.abspath(page))
    facts = browser.run(PAGE_FACTS)
    if facts["charset"] != "UTF-8":
        problems.append("the page is read as %s, not UTF-8" % facts["charset"])
    if facts["scripts"] != 0:
        problems.append("the page holds %d script elements" % facts["scripts"])
    if facts["embedded"] or facts["resources"]:
        problems.append("the page loads something: %d elements, %d resources" % (facts["embedded"], facts["resources"]))
    if facts["active"]:
        problems.append("active attributes: %s" % facts["active"][:5])
    if facts["lang"] != "zh-CN":
        problems.append("the page's language is %r" % facts["lang"])
    expected_lines = ["L%d" % (i + 1) for i in range(len(facts["lines"]))]
    if facts["lines"] != expected_lines:
        problems.append("the source lines are not anchored L1, L2, ... in order")

    def styles(text):
        result = browser.run(STYLES_OF_TEXT, text)
        if isinstance(result, dict):
            problems.append("%r: %s" % (text, result["error"]))
            return []
        return [s for s in result if not s["c"].isspace()]

    def expect(texts, what, holds):
        for text in texts:
            wrong = [s for s in styles(text) if not holds(s)]
            if wrong:
                problems.append("%r is not %s: %s" % (text, what, ", ".join(
                    "%s is %s %s on %s" % (s["c"], s["color"], s["weight"], s["background"]) for s in wrong)))

    transparent = "rgba(0, 0, 0, 0)"
    expect(args.navy, "navy", lambda s: s["color"] == NAVY)
    expect(args.green, "green", lambda s: s["color"] == GREEN)
    expect(args.bold, "bold", lambda s: s["weight"] == "700")
    expect(args.plain, "plain", lambda s: s["color"] == "rgb(0, 0, 0)" and s["weight"] == "400"
           and s["background"] == transparent)
    expect(args.finding, "highlighted", lambda s: s["background"] != transparent)
    for text in args.shown:
        if text not in browser.run("return document.body.textContent;"):
            problems.append("%r is not in the page's text" % text)

    if args.source:
        with open(args.source, encoding="utf-8") as source:
            expected = source.read().replace("\r\n", "\n").replace("\r", "\n")
        copied = browser.run(COPIED_SOURCE)
        if copied.rstrip("\n") != expected.rstrip("\n"):
            problems.append("copying the source view gives %r, not the file's text %r" % (copied[:300], expected[:300]))

    links = browser.run(LINKS)
    if not links:
        problems.append("the report has no links")
    for link in links:
        where = "report line %r" % link["report"]
        if link.get("count") != 1:
            problems.append("%s: %s names %s elements" % (where, link["href"], link.get("count")))
            continue
        if "line" not in link:
            problems.append("%s: its target is not in a source line" % where)
            continue
        if link["place"] != "%d:%d" % (link["line"], link["column"]):
            problems.append("%s: shows %s, its target stands at %d:%d"
                            % (where, link["place"], link["line"], link["column"]))

    for follow in args.follow:
        report, _, token = follow.partition("=>")
        index = browser.run(CLICK_REPORT_LINE, report)
        if index < 0:
            problems.append("no report line begins with %r" % report)
            continue
        browser.click("ol.report a[data-follow]")
        browser.run("document.querySelector('[data-follow]').removeAttribute('data-follow');")
        target = browser.run(TARGET_AFTER_CLICK)
        if target is None:
            problems.append("clicking %r targets nothing" % report)
            continue
        if target["text"] != token:
            problems.append("clicking %r targets %r, not %r" % (report, target["text"], token))
        if not target["visible"]:
            problems.append("clicking %r leaves its target %r out of sight" % (report, target["id"]))
        if target["background"] == "rgba(0, 0, 0, 0)":
            problems.append("the target of %r is not highlighted" % report)

    if args.screenshot:
        browser.run("window.scrollTo(0, 0);")
        browser.screenshot(args.screenshot)


def expanded(arguments):
    """The arguments with each @FILE replaced by the options it holds."""
    result = []
    for argument in arguments:
        if not argument.startswith("@"):
            result.append(argument)
            continue
        with open(argument[1:], encoding="utf-8") as options:
            result.extend(line.rstrip("\n") for line in options if line.strip() and not line.startswith("#"))
    return result


def page_groups(arguments):
    """The arguments of each page: the list cut at every "--"."""
    groups = [[]]
    for argument in arguments:
        if argument == "--":
            groups.append([])
        else:
            groups[-1].append(argument)
    return [group for group in groups if group]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("page")
    for name in ("navy", "green", "bold", "plain", "finding", "shown", "follow"):
        parser.add_argument("--" + name, action="append", default=[])
    parser.add_argument("--source")
    parser.add_argument("--screenshot")
    pages = [parser.parse_args(expanded(group)) for group in page_groups(sys.argv[1:])]
    if not pages:
        parser.error("no page to check")

    problems = []
    browser = None
    try:
        missing = [args.page for args in pages if not os.path.isfile(args.page)]
        if missing:
            raise Failure("no page at %s" % ", ".join(missing))
        browser = Browser()
        for args in pages:
            found = []
            check_page(browser, args.page, args, found)
            problems.extend("%s: %s" % (args.page, problem) for problem in found)
    except Failure as failure:
        problems.append(str(failure))
    finally:
        if browser:
            browser.close()
    for problem in problems:
        print("FAIL: " + problem, file=sys.stderr)
    if problems:
        return 1
    for args in pages:
        print("%s reads as it should in Chromium" % args.page)
    return 0


if __name__ == "__main__":
    sys.exit(main())
