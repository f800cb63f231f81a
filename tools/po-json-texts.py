#!/usr/bin/env python3
"""Prints a PO template of the player texts in the game's data: the hint
texts of assets/content.json and every "text" of the scenes and templates.
po/update.sh joins it with what xgettext finds in the code."""
import json
import sys
from pathlib import Path


# The template's header; a catalogue fills in its own language and translator.
HEADER = (
    "Project-Id-Version: kelvarro",
    "PO-Revision-Date: YEAR-MO-DA HO:MI+ZONE",
    "Last-Translator: FULL NAME <EMAIL@ADDRESS>",
    "Language-Team: LANGUAGE <LL@li.org>",
    "Language: ",
    "MIME-Version: 1.0",
    "Content-Type: text/plain; charset=UTF-8",
    "Content-Transfer-Encoding: 8bit",
)


def po_string(s):
    s = s.replace("\\", "\\\\").replace('"', '\\"').replace("\t", "\\t")
    lines = s.split("\n")
    if len(lines) == 1:
        return '"' + s + '"'
    parts = [l + "\\n" for l in lines[:-1]] + ([lines[-1]] if lines[-1] else [])
    return '""\n' + "\n".join('"' + p + '"' for p in parts)


def texts_of(node, out):
    if isinstance(node, dict):
        for key, value in node.items():
            if key == "text" and isinstance(value, str):
                out.append(value)
            else:
                texts_of(value, out)
    elif isinstance(node, list):
        for e in node:
            texts_of(e, out)


def main(root):
    root = Path(root)
    found = {}  # text -> where, in the order first seen
    content = json.loads((root / "assets/content.json").read_text(encoding="utf-8"))
    for i, row in enumerate(content.get("hints", [])):
        for t in row.get("texts", []):
            found.setdefault(t, []).append(f"assets/content.json:hints[{i}]")
    for folder in ("assets/Scenes", "assets/Prefabs"):
        for f in sorted((root / folder).glob("*.json")):
            out = []
            texts_of(json.loads(f.read_text(encoding="utf-8")), out)
            for t in out:
                found.setdefault(t, []).append(f"{folder}/{f.name}")
    print('msgid ""\nmsgstr ""')
    for field in HEADER:
        print('"' + field + '\\n"')
    print()
    for text, where in found.items():
        if not text.strip():
            continue
        print("#: " + " ".join(dict.fromkeys(where)))
        print("msgid " + po_string(text))
        print('msgstr ""\n')


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else ".")
