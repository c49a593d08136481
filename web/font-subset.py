#!/usr/bin/python3
"""Cuts the game's font down to the characters its texts can show, for the web download.

The characters are gathered from every string literal in the C++ sources (so a new caption cannot
go missing), plus all of printable ASCII, since numbers, names and formatted values are made at run
time. Glyph outlines, metrics and hinting are kept as they are: the subset draws those characters
exactly as the full font does.

Usage: font-subset.py --font FULL.ttf --out SUBSET.ttf --sources DIR [--sources DIR ...]
       font-subset.py --list --sources DIR      prints the gathered characters
"""
import argparse
import os
import re
import subprocess
import sys

SOURCE_SUFFIXES = ('.cpp', '.h')
SOURCE_FOLDERS = ('game', 'app', 'engine')
# A C++ string literal with any prefix (u8, L, u, U), raw strings aside (the game has none).
STRING_LITERAL = re.compile(r'(?:u8|[LuU])?"((?:[^"\\\n]|\\.)*)"')
SIMPLE_ESCAPES = {'n': '\n', 't': '\t', 'r': '\r', '0': '\0', '\\': '\\', '"': '"', "'": "'",
                  'a': '\a', 'b': '\b', 'f': '\f', 'v': '\v', '?': '?'}
ESCAPE = re.compile(r'\\(x[0-9a-fA-F]+|u[0-9a-fA-F]{4}|U[0-9a-fA-F]{8}|[0-7]{1,3}|.)')


def decode_literal(body):
    """The characters a literal's body stands for; \\x escapes are bytes of UTF-8 text."""
    raw = bytearray()
    pos = 0
    for m in ESCAPE.finditer(body):
        raw += body[pos:m.start()].encode('utf-8')
        code = m.group(1)
        if code[0] == 'x':
            raw.append(int(code[1:], 16) & 0xFF)
        elif code[0] in 'uU':
            raw += chr(int(code[1:], 16)).encode('utf-8')
        elif code[0] in '01234567':
            raw.append(int(code, 8) & 0xFF)
        else:
            raw += SIMPLE_ESCAPES.get(code, code).encode('utf-8')
        pos = m.end()
    raw += body[pos:].encode('utf-8')
    return raw.decode('utf-8', errors='ignore')


def strip_comments(text):
    """Drops // and /* */ comments while leaving string literals alone."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if c == '"' or c == "'":
            j = i + 1
            while j < n and text[j] != c and text[j] != '\n':
                j += 2 if text[j] == '\\' else 1
            out.append(text[i:j + 1])
            i = j + 1
        elif text.startswith('//', i):
            j = text.find('\n', i)
            i = n if j < 0 else j
        elif text.startswith('/*', i):
            j = text.find('*/', i + 2)
            i = n if j < 0 else j + 2
        else:
            out.append(c)
            i += 1
    return ''.join(out)


def source_files(roots):
    for root in roots:
        for folder in SOURCE_FOLDERS:
            base = os.path.join(root, folder)
            for directory, _, names in os.walk(base):
                for name in sorted(names):
                    if name.endswith(SOURCE_SUFFIXES):
                        yield os.path.join(directory, name)


def gather_characters(roots):
    chars = {chr(c) for c in range(0x20, 0x7F)}
    for path in source_files(roots):
        with open(path, encoding='utf-8', errors='replace') as f:
            text = strip_comments(f.read())
        for m in STRING_LITERAL.finditer(text):
            chars.update(ch for ch in decode_literal(m.group(1)) if ch.isprintable())
    return sorted(chars)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--font')
    parser.add_argument('--out')
    parser.add_argument('--sources', action='append', required=True)
    parser.add_argument('--list', action='store_true')
    args = parser.parse_args()

    chars = gather_characters(args.sources)
    if args.list:
        print(''.join(chars))
        return 0
    if not args.font or not args.out:
        parser.error('--font and --out are needed unless --list is given')
    unicodes = ','.join('U+%04X' % ord(c) for c in chars)
    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    tmp = args.out + '.tmp'
    # Hinting, kerning and the names (the licence among them) stay; only glyphs go.
    cmd = ['pyftsubset', args.font, '--unicodes=' + unicodes, '--output-file=' + tmp,
           '--name-IDs=*', '--name-languages=*', '--notdef-outline']
    result = subprocess.run(cmd, capture_output=True, text=True)
    if result.returncode != 0:
        sys.stderr.write(result.stderr)
        sys.stderr.write('font-subset: pyftsubset failed on %s\n' % args.font)
        return 1
    os.replace(tmp, args.out)
    missing = missing_from_font(args.out, chars)
    if missing:
        sys.stderr.write('font-subset: the font has no glyph for: %s\n' % ' '.join('U+%04X' % ord(c) for c in missing))
    return 0


def missing_from_font(path, chars):
    try:
        from fontTools.ttLib import TTFont
    except ImportError:
        return []
    cmap = TTFont(path).getBestCmap() or {}
    return [c for c in chars if ord(c) not in cmap]


if __name__ == '__main__':
    sys.exit(main())
