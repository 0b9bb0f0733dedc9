#!/usr/bin/python3
"""Checks that pages of compiled sources are valid, self-contained HTML:

  validate_page.py PAGE...

Each page must pass tidy (-e -q: no error, no warning) and html5lib's strict
parser, and be UTF-8 without control characters other than tab and LF. Its
parsed elements must hold no script and refer to nothing but the page's own
ids: no element that loads or sends anything, no event or style attribute,
no src, no url() or @import in the style sheet; every href is "#id" of an id
the page has, and each id is given once.

Fails, with a message, when tidy or python3-html5lib is missing.
"""

import re
import shutil
import subprocess
import sys


# Elements that run, load or send something.
LOADING_ELEMENTS = {"script", "link", "img", "iframe", "frame", "object", "embed", "video", "audio", "source",
                    "track", "picture", "base", "form", "svg", "math"}


def problems_of(path, html5lib):
    problems = []
    with open(path, "rb") as page:
        data = page.read()
    try:
        text = data.decode("utf-8", errors="strict")
    except UnicodeDecodeError as error:
        return ["not UTF-8: %s" % error]

    tidy = subprocess.run(["tidy", "-e", "-q", path], capture_output=True, text=True)
    if tidy.returncode != 0 or tidy.stdout.strip() or tidy.stderr.strip():
        problems.append("tidy (status %d):\n%s%s" % (tidy.returncode, tidy.stdout, tidy.stderr))

    parser = html5lib.HTMLParser(strict=True, namespaceHTMLElements=False)
    try:
        document = parser.parse(data)
    except html5lib.html5parser.ParseError as error:
        problems.append("html5lib: %s" % error)
        document = html5lib.parse(data, namespaceHTMLElements=False)

    if not text.startswith("<!DOCTYPE html>\n"):
        problems.append("does not begin with <!DOCTYPE html>")
    controls = sorted({"U+%04X" % ord(c) for c in text
                       if (ord(c) < 0x20 and c not in "\t\n") or 0x7F <= ord(c) <= 0x9F})
    if controls:
        problems.append("control characters: %s" % ", ".join(controls))
    if "<script" in text.lower():
        problems.append("holds <script")

    # The parsed page: its elements and attributes, not the text it shows.
    ids = {}
    hrefs = []
    for element in document.iter():
        if not isinstance(element.tag, str):
            continue
        if element.tag in LOADING_ELEMENTS:
            problems.append("has a <%s> element" % element.tag)
        if element.tag == "meta" and element.attrib.get("http-equiv", "").lower() == "refresh":
            problems.append("has a refresh")
        if element.tag == "style" and re.search(r"url\(|@import", element.text or "", re.IGNORECASE):
            problems.append("its style sheet loads something")
        for name, value in element.attrib.items():
            if name.lower().startswith("on") or name.lower() in ("src", "srcset", "action", "style"):
                problems.append("<%s> has the attribute %s" % (element.tag, name))
            if "javascript:" in value.lower():
                problems.append("<%s %s> names javascript:" % (element.tag, name))
        if "id" in element.attrib:
            ids[element.attrib["id"]] = ids.get(element.attrib["id"], 0) + 1
        if "href" in element.attrib:
            hrefs.append(element.attrib["href"])
    repeated = sorted(i for i, count in ids.items() if count > 1)
    if repeated:
        problems.append("ids given more than once: %s" % repeated[:10])
    for href in hrefs:
        if not href.startswith("#"):
            problems.append("refers outside: %s" % href)
        elif href[1:] not in ids:
            problems.append("links to a missing id: %s" % href)
    return problems


def main():
    if len(sys.argv) < 2:
        print("usage: validate_page.py PAGE...", file=sys.stderr)
        return 2
    missing = []
    if not shutil.which("tidy"):
        missing.append("tidy")
    try:
        import html5lib
    except ImportError:
        html5lib = None
        missing.append("python3-html5lib")
    if missing:
        print("FAIL: %s missing: install the Debian packages (scripts/install-deps.sh does)"
              % " and ".join(missing), file=sys.stderr)
        return 1

    failed = False
    for path in sys.argv[1:]:
        try:
            problems = problems_of(path, html5lib)
        except OSError as error:
            problems = ["cannot read: %s" % error]
        for problem in problems:
            print("FAIL: %s: %s" % (path, problem), file=sys.stderr)
        failed = failed or bool(problems)
        if not problems:
            print("%s is valid" % path)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
