#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes a pseudo-translation of a Qt Linguist file: every text becomes
# "[ü" + text + "ü]", placeholders and mnemonics intact, so that a window shown
# with it tells at a glance which texts went through the translation.
#   pseudo_translation.py IN.ts OUT.ts
import sys
import xml.etree.ElementTree as ET


def pseudo(text):
    return "[\u00fc" + text + "\u00fc]"


def main(source, target):
    tree = ET.parse(source)
    # The language stays the file's: lrelease keeps as many plural forms as it has.
    for message in tree.getroot().iter("message"):
        text = message.findtext("source") or ""
        old = message.find("translation")
        forms = len(old.findall("numerusform")) if old is not None else 0
        if old is not None:
            message.remove(old)
        translation = ET.SubElement(message, "translation")
        if message.get("numerus") == "yes":
            for _ in range(forms or 2):
                ET.SubElement(translation, "numerusform").text = pseudo(text)
        else:
            translation.text = pseudo(text)
    tree.write(target, encoding="utf-8", xml_declaration=True)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: pseudo_translation.py IN.ts OUT.ts")
    main(sys.argv[1], sys.argv[2])
