#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails unless every translation of Dravel is complete and up to date:
# lupdate run over the code finds no text the .ts files lack and none they have
# in excess; every text is translated (no "unfinished", nothing empty); a
# translation keeps its text's placeholders (%1, %n) and its mnemonic (&).
#   check_translations.py LUPDATE SOURCE_DIR FILE.ts...
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
from pathlib import Path

FIX = "run scripts/update_translations.sh, then translate what it marks unfinished (Qt Linguist)"


def messages(path):
    found = {}
    for context in ET.parse(path).getroot().iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            key = (name, message.findtext("source"), message.findtext("comment") or "")
            found[key] = message
    return found


def placeholders(text):
    return sorted(set(re.findall(r"%(?:\d+|n)", text)))


def mnemonic(text):
    return re.search(r"(?<!&)&(?!&)\w", text.replace("&&", "")) is not None


def translations(message):
    translation = message.find("translation")
    if translation is None:
        return None, []
    if message.get("numerus") == "yes":
        return translation.get("type"), [form.text or "" for form in translation.iter("numerusform")]
    return translation.get("type"), [translation.text or ""]


def check(lupdate, sources, ts):
    problems = []
    with tempfile.TemporaryDirectory() as scratch:
        fresh = Path(scratch) / ts.name
        shutil.copy(ts, fresh)
        subprocess.run([lupdate, "-silent", "-locations", "none", "-no-obsolete", str(sources), "-ts", str(fresh)],
                       check=True)
        now, committed = messages(fresh), messages(ts)
    for key in sorted(set(now) - set(committed)):
        problems.append(f"in the code, not in {ts.name}: [{key[0]}] {key[1]!r}")
    for key in sorted(set(committed) - set(now)):
        problems.append(f"in {ts.name}, no longer in the code: [{key[0]}] {key[1]!r}")
    for (context, source, _), message in sorted(committed.items()):
        where = f"{ts.name} [{context}] {source!r}"
        kind, texts = translations(message)
        if kind in ("unfinished", "vanished", "obsolete") or not texts or not all(t.strip() for t in texts):
            problems.append(f"{where}: not translated ({kind or 'empty'})")
            continue
        for text in texts:
            if placeholders(text) != placeholders(source):
                problems.append(f"{where}: placeholders {placeholders(text)} instead of {placeholders(source)}")
            if mnemonic(source) and not mnemonic(text):
                problems.append(f"{where}: the translation lost its mnemonic (&)")
    return problems


def main():
    if len(sys.argv) < 4:
        sys.exit("usage: check_translations.py LUPDATE SOURCE_DIR FILE.ts...")
    lupdate, sources = sys.argv[1], Path(sys.argv[2])
    problems = []
    for ts in sys.argv[3:]:
        problems += check(lupdate, sources, Path(ts))
    for problem in problems:
        print(problem)
    if problems:
        print(f"\n{len(problems)} problem(s): {FIX}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
