#!/usr/bin/python3
"""The web build's font subset: every character of the sources' strings is kept, drawn exactly as
by the full font, and nothing from comments is."""
import os
import subprocess
import sys
import tempfile
import unittest

from fontTools.ttLib import TTFont

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, '..', '..', 'web', 'font-subset.py')
FONT = '/usr/share/fonts/truetype/misaki/misaki_gothic.ttf'

# A caption in each way a C++ source can spell a character, and one only in comments.
FIXTURE = r'''
// A comment's star is no caption: "★"
/* nor is this arrow: "→" */
const char* a = "90°";                    // written as it is
const char* b = "50 \xc3\x97 2";         // UTF-8 bytes as hex escapes: ×
const char* c = u8"Wait\u2026";          // a universal character name: …
const char* d = "say \"\u2014\" twice";  // an escaped quote before the dash
char e = '"';                            // a quote in a character literal opens no string
const char* f = "±";
'''
EXPECTED = '°×…—±'


class FontSubsetTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        os.makedirs(os.path.join(self.dir.name, 'game'))
        with open(os.path.join(self.dir.name, 'game', 'Captions.cpp'), 'w', encoding='utf-8') as f:
            f.write(FIXTURE)

    def tearDown(self):
        self.dir.cleanup()

    def run_script(self, *args):
        return subprocess.run([sys.executable, SCRIPT, '--sources', self.dir.name, *args],
                              capture_output=True, text=True, check=True)

    def test_gathers_the_characters_of_strings_in_every_spelling_and_none_of_comments(self):
        listed = self.run_script('--list').stdout.rstrip('\n')
        for ch in EXPECTED:
            self.assertIn(ch, listed)
        for ch in '★→':
            self.assertNotIn(ch, listed)
        self.assertTrue(all(chr(c) in listed for c in range(0x20, 0x7F)), 'printable ASCII is always kept')

    @unittest.skipUnless(os.path.exists(FONT), 'fonts-misaki is not installed')
    def test_the_subset_is_small_and_draws_its_characters_as_the_full_font_does(self):
        out = os.path.join(self.dir.name, 'pixel.ttf')
        result = self.run_script('--font', FONT, '--out', out)
        self.assertEqual(result.stderr, '', 'every gathered character has a glyph')
        self.assertLess(os.path.getsize(out), 100_000)
        full, subset = TTFont(FONT), TTFont(out)
        full_cmap, subset_cmap = full.getBestCmap(), subset.getBestCmap()
        self.assertNotIn(ord('★'), subset_cmap)
        for ch in EXPECTED + 'Ag0?':
            name = subset_cmap[ord(ch)]
            self.assertEqual(subset['glyf'][name].getCoordinates(subset['glyf'])[0],
                             full['glyf'][full_cmap[ord(ch)]].getCoordinates(full['glyf'])[0], ch)
            self.assertEqual(subset['hmtx'][name], full['hmtx'][full_cmap[ord(ch)]], ch)
        self.assertEqual(subset['head'].unitsPerEm, full['head'].unitsPerEm)
        self.assertEqual(subset['hhea'].ascent, full['hhea'].ascent)


if __name__ == '__main__':
    unittest.main()
