#!/usr/bin/env python3
"""Writes every character the game can show, for cutting the page's font.

Usage: web-glyphs.py SOURCE_DIR OUT.txt

Read from: the string literals of src/**/*.cpp and *.h (escapes decoded,
comments skipped), every string (keys too) of assets/**/*.json and of
po/*.po when there are catalogues, plus printable ASCII, the Japanese
punctuation, both kana and the full-width forms, so a text edited later in
kana or punctuation still finds its glyph. Fails when nothing is found: a
font cut to ASCII would show the game as empty boxes.
"""
import json
import pathlib
import re
import sys

# A C++ string literal: optional encoding prefix, raw or ordinary.
LITERAL = re.compile(
    r'''(?P<comment>//[^\n]*|/\*.*?\*/)'''
    r'''|(?:u8|u|U|L)?R"(?P<delim>[^()\\\s]{0,16})\((?P<raw>.*?)\)(?P=delim)"'''
    r'''|(?:u8|u|U|L)?"(?P<text>(?:[^"\\\n]|\\.)*)"'''
    r"""|'(?:[^'\\\n]|\\.)*'""",
    re.S)
ESCAPE = re.compile(r'''\\(?:u([0-9A-Fa-f]{4})|U([0-9A-Fa-f]{8})|x([0-9A-Fa-f]{1,2})|([0-7]{1,3})|(.))''', re.S)


def decode_literal(body):
    """The characters of an ordinary literal's body; \\x and octal bytes are
    taken as UTF-8, as the compiler stores them in the game's strings."""
    out = bytearray()
    pos = 0
    for m in ESCAPE.finditer(body):
        out += body[pos:m.start()].encode('utf-8')
        pos = m.end()
        u4, u8, hexa, octal, other = m.groups()
        if u4 or u8:
            out += chr(int(u4 or u8, 16)).encode('utf-8')
        elif hexa:
            out.append(int(hexa, 16))
        elif octal:
            out.append(int(octal, 8) & 0xFF)
        else:
            out += {'n': '\n', 't': '\t'}.get(other, other).encode('utf-8')
    out += body[pos:].encode('utf-8')
    return out.decode('utf-8', errors='ignore')


def cpp_strings(text):
    for m in LITERAL.finditer(text):
        if m.group('raw') is not None:
            yield m.group('raw')
        elif m.group('text') is not None:
            yield decode_literal(m.group('text'))


def json_strings(value):
    if isinstance(value, str):
        yield value
    elif isinstance(value, dict):
        for k, v in value.items():
            yield k
            yield from json_strings(v)
    elif isinstance(value, list):
        for v in value:
            yield from json_strings(v)


def po_strings(text):
    # msgid/msgstr lines and their continuation lines are all C-style literals.
    for line in text.splitlines():
        line = line.strip()
        if line.startswith('#'):
            continue
        for m in re.finditer(r'"((?:[^"\\]|\\.)*)"', line):
            yield decode_literal(m.group(1))


def main():
    if len(sys.argv) != 3:
        sys.exit('usage: web-glyphs.py SOURCE_DIR OUT.txt')
    root = pathlib.Path(sys.argv[1])
    chars = set()
    for pattern in ('src/**/*.cpp', 'src/**/*.h'):
        for f in root.glob(pattern):
            for s in cpp_strings(f.read_text(encoding='utf-8', errors='replace')):
                chars.update(s)
    for f in root.glob('assets/**/*.json'):
        try:
            data = json.loads(f.read_text(encoding='utf-8'))
        except ValueError as e:
            sys.exit(f'web-glyphs: {f}: not JSON ({e})')
        for s in json_strings(data):
            chars.update(s)
    for f in root.glob('po/*.po'):
        for s in po_strings(f.read_text(encoding='utf-8', errors='replace')):
            chars.update(s)
    shown = {c for c in chars if ord(c) > 0x7E}
    if not shown:
        sys.exit('web-glyphs: no character beyond ASCII found; is SOURCE_DIR the game?')
    chars.update(chr(c) for c in range(0x20, 0x7F))          # printable ASCII
    chars.update(chr(c) for c in range(0x3000, 0x3040))      # Japanese punctuation
    chars.update(chr(c) for c in range(0x3041, 0x3100))      # hiragana, katakana
    chars.update(chr(c) for c in range(0xFF01, 0xFF66))      # full-width forms
    chars.update('\u2026\u2025\u301c\u30fc\u2018\u2019\u201c\u201d\u2015\u2010\u00d7\u2192\u2190\u2191\u2193\u2605\u2606\u25cb\u25cf\u25a0\u25a1')
    chars = sorted(c for c in chars if c.isprintable() or c == '\u3000')
    pathlib.Path(sys.argv[2]).write_text(''.join(chars), encoding='utf-8')
    print(f'web-glyphs: {len(chars)} characters, {len(shown)} beyond ASCII in the game\'s texts')


if __name__ == '__main__':
    main()
