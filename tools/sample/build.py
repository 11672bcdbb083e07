#!/usr/bin/env python3
"""Builds the sample documentation databases, their zip archives, the release listing and the
update list from the page sources beside this script.

Each source folder holds pages.json (the tree: id, name, parent, file) and one HTML fragment per
page. Every <h2> of a page is a section: the builder puts an anchor before it with the id the viewer
derives from its title (lower-cased, spaces to "-") and lists it in the page's table of contents.
<h3> titles get anchors too, but no entries of their own. The viewer follows the scroll through
those anchors (a elements), so a section's id sits on its anchor, not on its heading.

    build.py OUTPUT_FOLDER BASE_URL
"""
import html
import json
import re
import sqlite3
import sys
import zipfile
from pathlib import Path

HERE = Path(__file__).resolve().parent

# product name -> list of (number, date, source folder, file name, release notes)
PRODUCTS = [
    ("2024", [
        (3, "2025-11-09", "suite", "docs-2024-r3.sqlite",
         "Release 3 adds keyboard navigation to the list box and a pill shape for badges."),
        (2, "2025-06-01", "suite", "docs-2024-r2.sqlite",
         "Release 2 adds dark mode to every control and fixes the text field's undo history."),
        (1, "2025-01-15", "suite", "docs-2024-r1.sqlite",
         "The first release of the 2024 suite."),
    ]),
    ("Charts", [
        (1, "2025-10-20", "charts", "charts-1.sqlite", "The first release of the chart controls."),
    ]),
]

HEADING = re.compile(r"<h([23])>(.*?)</h\1>", re.S)
CODE_BLOCK = re.compile(r"<pre>\s*(?:<code(?: class=\"([^\"]*)\")?>(.*?)</code>|(.*?))\s*</pre>", re.S)


def section_id(title):
    return title.lower().replace(" ", "-")


def code_block(match):
    """A pre element that holds only text, with the language class of its code element: the
    highlighter warns about (and drops) any element inside a block."""
    language = match.group(1)
    code = match.group(2) if match.group(2) is not None else match.group(3)
    text = html.escape(html.unescape(re.sub(r"<[^>]+>", "", code)), quote=False)
    attributes = ' class="%s"' % html.escape(language, quote=True) if language else ""
    return "<pre%s>%s</pre>" % (attributes, text)


def page_content(fragment):
    """Gives each h2/h3 its anchor id and returns (html, table of contents)."""
    toc = {}

    def anchor(match):
        level, inner = match.group(1), match.group(2)
        title = html.unescape(re.sub(r"<[^>]+>", "", inner)).strip()
        if level == "2":
            toc[title] = None
        return '<a id="%s"></a><h%s>%s</h%s>' % (html.escape(section_id(title), quote=True), level, inner, level)

    # The page template leaves the body unpadded; the pages bring their own margins.
    body = CODE_BLOCK.sub(code_block, HEADING.sub(anchor, fragment))
    content = '<div class="container-fluid py-3">' + body + "</div>"
    return content, toc


def build_database(source, target, notes):
    pages = json.loads((HERE / source / "pages.json").read_text(encoding="utf-8"))
    if target.exists():
        target.unlink()
    con = sqlite3.connect(target)
    con.execute("CREATE TABLE objects (id INTEGER PRIMARY KEY, name TEXT, content TEXT, parent INTEGER, "
                "tableofcontents TEXT)")
    for page in pages:
        content, toc = "", None
        if page.get("file"):
            fragment = (HERE / source / page["file"]).read_text(encoding="utf-8")
            fragment = fragment.replace("{{release-notes}}", html.escape(notes))
            content, toc = page_content(fragment)
        con.execute("INSERT INTO objects VALUES (?, ?, ?, ?, ?)",
                    (page["id"], page["name"], content, page.get("parent"),
                     json.dumps(toc) if toc else None))
    con.commit()
    con.close()


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    out = Path(sys.argv[1]).resolve()
    base = sys.argv[2].rstrip("/")
    downloads = out / "dl"
    downloads.mkdir(parents=True, exist_ok=True)
    listing = []
    for name, versions in PRODUCTS:
        entry = {"name": int(name) if name.isdigit() else name, "versions": []}
        for number, date, source, file_name, notes in versions:
            database = downloads / file_name
            build_database(source, database, notes)
            archive = downloads / (Path(file_name).stem + ".zip")
            with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as z:
                z.write(database, arcname=file_name)
            database.unlink()
            entry["versions"].append({"number": number, "date": date, "filename": file_name,
                                      "url": "%s/dl/%s" % (base, archive.name)})
        listing.append(entry)
    updater = out / "updater" / "docsviewer"
    (updater / "databases").mkdir(parents=True, exist_ok=True)
    (updater / "databases" / "releases.json").write_text(json.dumps(listing, indent=2), encoding="utf-8")
    (updater / "applications.xml").write_text(
        (HERE / "applications.xml").read_text(encoding="utf-8").replace("{{base}}", base), encoding="utf-8")


if __name__ == "__main__":
    main()
