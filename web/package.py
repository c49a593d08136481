#!/usr/bin/python3
"""Turns a built web tree into the site: the page, its icons, the manifest and the service worker.

Usage: package.py --build build/web --web web

Reads the program (tarnwold.js, .wasm, .data) and the generated assets from the build folder, and
writes beside them: index.html, style.css, loader.js, icons/ drawn from the game's own art,
manifest.webmanifest, and sw.js with the list of every file of the site and a cache version drawn
from their contents. The site is the files that list names; the rest of the build folder (CMake's
files, the host tools) is not part of it.
"""
import argparse
import hashlib
import json
import os
import shutil
import sys

PAGE_FILES = ('index.html', 'style.css', 'loader.js')
PROGRAM_FILES = ('tarnwold.js', 'tarnwold.wasm', 'tarnwold.data')
NAME = 'Tarnwold'
THEME = '#1d1b2a'
# The icons are the hub's castle island under the moon, cut from the game's own background.
ICON_SOURCE = 'Background.png'
ICON_CROP = (400, 0, 1040, 640)
ICONS = (  # file, size, purpose, share of the side the picture fills
    ('icon-192.png', 192, 'any', 1.0),
    ('icon-512.png', 512, 'any', 1.0),
    ('icon-maskable-512.png', 512, 'maskable', 0.76),
)


def make_icons(assets, out_dir):
    from PIL import Image
    picture = Image.open(os.path.join(assets, ICON_SOURCE)).convert('RGB').crop(ICON_CROP)
    os.makedirs(out_dir, exist_ok=True)
    for name, size, _, share in ICONS:
        side = round(size * share)
        # A smooth resample: pixel art at a non-integer scale would get uneven pixels otherwise.
        scaled = picture.resize((side, side), Image.LANCZOS)
        icon = sky_around(scaled, size)
        icon.paste(scaled, ((size - side) // 2, (size - side) // 2))
        icon.save(os.path.join(out_dir, name), optimize=True)


def sky_around(picture, size):
    """A square of the given size whose every row has the sky colour of the picture's row beside it
    (the median of its edge pixels, so stars do not streak): the margin of a maskable icon, with no
    seam where the picture begins."""
    from PIL import Image
    w, h = picture.size
    top = (size - h) // 2
    sky = Image.new('RGB', (1, size))
    for y in range(size):
        row = min(max(y - top, 4), h - 5)  # the outermost rows are a frame, not sky
        edge = [picture.getpixel((x, row)) for x in list(range(8)) + list(range(w - 8, w))]
        sky.putpixel((0, y), tuple(sorted(p[i] for p in edge)[len(edge) // 2] for i in range(3)))
    return sky.resize((size, size), Image.NEAREST)


def manifest():
    return {
        'name': NAME,
        'short_name': NAME,
        'description': 'Hop between floating islands, fight, and spend your coins on fifty upgrades.',
        'start_url': './',
        'scope': './',
        'display': 'fullscreen',
        'orientation': 'portrait',
        'background_color': THEME,
        'theme_color': THEME,
        'icons': [{'src': 'icons/' + name, 'sizes': '%dx%d' % (size, size), 'type': 'image/png', 'purpose': purpose}
                  for name, size, purpose, _ in ICONS],
    }


def site_files(build):
    """Every file the site serves, sw.js aside, as paths relative to the build folder."""
    files = list(PAGE_FILES) + list(PROGRAM_FILES) + ['manifest.webmanifest']
    files += ['icons/' + name for name, _, _, _ in ICONS]
    missing = [f for f in files if not os.path.isfile(os.path.join(build, f))]
    if missing:
        raise SystemExit('package: missing from %s: %s' % (build, ', '.join(missing)))
    return files


def version_of(build, files):
    digest = hashlib.sha256()
    for f in sorted(files):
        digest.update(f.encode() + b'\0')
        with open(os.path.join(build, f), 'rb') as data:
            digest.update(hashlib.sha256(data.read()).digest())
    return digest.hexdigest()[:16]


def write_if_changed(path, text):
    """Leaves a file as it is when its text is the same, so its time stamp tells of real changes."""
    try:
        with open(path, encoding='utf-8') as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(path, 'w', encoding='utf-8') as f:
        f.write(text)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--build', required=True)
    parser.add_argument('--web', required=True)
    args = parser.parse_args()
    build, web = args.build, args.web

    for f in PROGRAM_FILES:
        if not os.path.isfile(os.path.join(build, f)):
            sys.exit('package: %s is missing: build the web program first' % os.path.join(build, f))
    for f in PAGE_FILES:
        shutil.copyfile(os.path.join(web, f), os.path.join(build, f))
    make_icons(os.path.join(build, 'assets'), os.path.join(build, 'icons'))
    write_if_changed(os.path.join(build, 'manifest.webmanifest'), json.dumps(manifest(), indent=2) + '\n')

    files = site_files(build)
    with open(os.path.join(web, 'sw.js'), encoding='utf-8') as f:
        worker = f.read()
    # './' is the page as the address bar names it; the rest by their own names.
    worker = worker.replace('@VERSION@', version_of(build, files))
    worker = worker.replace('@FILES@', json.dumps(['./'] + files))
    write_if_changed(os.path.join(build, 'sw.js'), worker)
    return 0


if __name__ == '__main__':
    sys.exit(main())
