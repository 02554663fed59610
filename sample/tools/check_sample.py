#!/usr/bin/env python3
"""Checks the sample book: the manifest parses, every file it names exists,
every page is well-formed enough to read, and every link, anchor and picture
in the pages points to something that exists.

Run:  python3 sample/tools/check_sample.py     (exit code 1 on any problem)
"""

import json
import os
import sys
from html.parser import HTMLParser
from urllib.parse import unquote, urlsplit

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLE = os.path.normpath(os.path.join(HERE, ".."))
PAGES = os.path.join(SAMPLE, "pages")

VOID = {"meta", "link", "img", "br", "hr", "input", "source", "wbr", "col", "area"}
problems = []


def problem(msg):
    problems.append(msg)
    print("PROBLEM:", msg)


class Page(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack, self.ids, self.links, self.images = [], set(), [], []
        self.charset = False
        self.title = False

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if "id" in a:
            self.ids.add(a["id"])
        if tag == "meta" and a.get("charset", "").lower() == "utf-8":
            self.charset = True
        if tag == "title":
            self.title = True
        if tag == "a" and "href" in a:
            self.links.append(a["href"])
        if tag == "img":
            self.images.append(a.get("src", ""))
            if not a.get("alt"):
                problem("img without alt: %s" % a.get("src"))
        if tag == "link" and a.get("rel") == "stylesheet":
            self.images.append(a.get("href", ""))
        if tag not in VOID:
            self.stack.append((tag, self.getpos()))

    def handle_endtag(self, tag):
        if tag in VOID:
            return
        # <p> and <li> may be closed implicitly; everything else must match
        while self.stack and self.stack[-1][0] != tag and self.stack[-1][0] in ("p", "li"):
            self.stack.pop()
        if not self.stack or self.stack[-1][0] != tag:
            problem("%s: unexpected </%s> at line %d" % (self.name, tag, self.getpos()[0]))
            return
        self.stack.pop()


def local_target(base_dir, ref):
    parts = urlsplit(ref)
    if parts.scheme or parts.netloc:
        return None, None
    path = unquote(parts.path)
    target = os.path.normpath(os.path.join(base_dir, path)) if path else None
    return target, unquote(parts.fragment) or None


def main():
    with open(os.path.join(SAMPLE, "book.json"), encoding="utf-8") as f:
        book = json.load(f)

    named = list(book["pictures"]) + book["tests"]["pictures"] + book["tests"]["rtfStrings"]
    tree_pages = []

    def walk(item, depth):
        if item.get("page"):
            tree_pages.append((item["page"], depth))
        for key in ("openPicture", "closedPicture", "leafPicture"):
            if key in item:
                assert 0 <= item[key] < len(book["pictures"]), (key, item)
        if "testLink" in item:
            assert item["testLink"] == "all" or 0 <= item["testLink"] < len(book["tests"]["tests"])
        for child in item.get("items", []):
            walk(child, depth + 1)

    walk(book["tree"], 0)
    for path in named + [p for p, _ in tree_pages]:
        if not os.path.isfile(os.path.join(SAMPLE, path)):
            problem("manifest names a missing file: " + path)
    print("tree pages: %d, deepest level: %d" % (len(tree_pages), max(d for _, d in tree_pages)))

    for test in book["tests"]["tests"]:
        for q in test["questions"]:
            radios = [c for c in q["components"] if c["kind"] == "TestRadioButton"]
            if radios and sum(1 for c in radios if c.get("checked")) != 1:
                problem("%s / %s: radio group needs exactly one correct answer" % (test["name"], q["name"]))
            for c in q["components"]:
                if c["kind"] in ("TestLabel", "TestEdit"):
                    assert 0 <= int(c["caption"]) < len(book["tests"]["rtfStrings"])
                if c["kind"] == "TestImage":
                    assert -1 <= int(c["caption"]) < len(book["tests"]["pictures"])

    for path in book["tests"]["rtfStrings"]:
        data = open(os.path.join(SAMPLE, path), "rb").read()
        if not data.startswith(b"{\\rtf1\\ansi\\ansicpg1251") or b"\\fcharset204" not in data:
            problem("RTF header: " + path)
        if data.count(b"{") - data.count(b"\\{") != data.count(b"}") - data.count(b"\\}"):
            problem("RTF braces unbalanced: " + path)

    pages = sorted(n for n in os.listdir(PAGES) if n.endswith(".html"))
    in_tree = {os.path.normpath(os.path.join(SAMPLE, p)) for p, _ in tree_pages}
    parsed = {}
    for name in pages:
        full = os.path.join(PAGES, name)
        p = Page()
        p.name = name
        p.feed(open(full, encoding="utf-8").read())
        p.close()
        if p.stack:
            problem("%s: unclosed %s" % (name, [t for t, _ in p.stack if t not in ("p", "li")]))
        if not p.charset:
            problem(name + ": no <meta charset=\"utf-8\">")
        if not p.title:
            problem(name + ": no <title>")
        if full not in in_tree:
            problem(name + ": page is not in the tree")
        parsed[full] = p

    links = 0
    for full, p in parsed.items():
        for ref in p.links:
            target, frag = local_target(PAGES, ref)
            if target is None and frag is None:
                continue
            links += 1
            target = target or full
            if target not in parsed:
                problem("%s: link to a missing page %s" % (p.name, ref))
            elif frag and frag not in parsed[target].ids:
                problem("%s: link to a missing anchor %s" % (p.name, ref))
        for ref in p.images:
            target, _ = local_target(PAGES, ref)
            if target and not os.path.isfile(target):
                problem("%s: missing resource %s" % (p.name, ref))
    print("pages: %d, local links checked: %d" % (len(parsed), links))

    if problems:
        print("%d problem(s)" % len(problems))
        sys.exit(1)
    print("all good")


if __name__ == "__main__":
    main()
