#!/usr/bin/python3
"""Turns a built web tree into the site: a folder holding only what is served.

Usage: package.py --build build/web --web web [--site build/web/site]

Reads the program (tarnwold.js, tarnwold.wasm) and the generated assets from the build folder and
writes the site folder (default: site/ in the build folder), removing whatever else is in it:

    index.html, style.css, loader.js   the page
    tarnwold.js, tarnwold.wasm         the program
    tarnwold-data.js, tarnwold.data    what the first frame needs: the images and the font (small
                                       PNGs with their pixels stored, for brotli to pack together)
    audio.js, audio.data               the sounds and the music, loaded after the first frame; every
                                       WAVE file is sent as MP3 (Chromium, Firefox and WebKit all
                                       decode it) under its own name, so the game's names hold
    manifest.webmanifest, icons/       installable
    sw.js                              the service worker, with the list of every file above and a
                                       cache version drawn from their contents

and beside every file that compresses, a gzip (.gz) and a brotli (.br) copy for servers that send
precompressed files (web/serve.py, which ./play --web runs, does).
"""
import argparse
import gzip
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile

PAGE_FILES = ('index.html', 'style.css', 'loader.js')
PROGRAM_FILES = ('tarnwold.js', 'tarnwold.wasm')
# name of the package's data file, of its loader script, and what goes in it
PACKAGES = (('tarnwold.data', 'tarnwold-data.js', 'first'), ('audio.data', 'audio.js', 'audio'))
NAME = 'Tarnwold'
THEME = '#1d1b2a'
# The icons are the hub's castle island under the moon, cut from the game's own background.
ICON_SOURCE = 'Background.png'
ICON_CROP = (400, 0, 1040, 640)
ICONS = (  # file, size, purpose, share of the side the picture fills
    ('icon-32.png', 32, 'any', 1.0),  # the tab's icon: small, as it comes before the first frame
    ('icon-192.png', 192, 'any', 1.0),
    ('icon-512.png', 512, 'any', 1.0),
    ('icon-maskable-512.png', 512, 'maskable', 0.76),
)
# Sent compressed where that saves at least this share (PNG and MP3 are compressed already).
COMPRESSED_SUFFIXES = ('.html', '.css', '.js', '.wasm', '.data', '.webmanifest')
MIN_SAVING = 0.05
# Small PNGs travel with their pixels stored rather than deflated one by one: the site's brotli then
# packs all of them together, a fifth smaller than their own compression (the pixels are the same).
STORED_PNG_MAX_BYTES = 64 * 1024
# Effects and music as MP3: mono at this bit rate keeps the sounds as they are to the ear.
MP3_KBPS = 96
FILE_PACKAGER = '/usr/share/emscripten/tools/file_packager.py'
LAME = '/usr/bin/lame'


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
        with tempfile.NamedTemporaryFile(suffix='.png', dir=out_dir, delete=False) as f:
            icon.save(f, format='PNG', optimize=True)
        os.chmod(f.name, 0o644)
        replace_if_changed(f.name, os.path.join(out_dir, name))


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


def sound_kind(path):
    """'wave' or 'mp3' from the file's first bytes (whatever its name says), else None."""
    with open(path, 'rb') as f:
        head = f.read(12)
    if head[:4] == b'RIFF' and head[8:12] == b'WAVE':
        return 'wave'
    if head[:3] == b'ID3' or (len(head) >= 2 and head[0] == 0xFF and (head[1] & 0xE0) == 0xE0):
        return 'mp3'
    return None


def as_mp3(source, cache_dir):
    """The MP3 of a WAVE file, made once per content (kept in the build's cache)."""
    with open(source, 'rb') as f:
        digest = hashlib.sha256(f.read()).hexdigest()[:20]
    out = os.path.join(cache_dir, '%s-%d.mp3' % (digest, MP3_KBPS))
    if not os.path.isfile(out):
        os.makedirs(cache_dir, exist_ok=True)
        partial = out + '.part'
        subprocess.run([LAME, '--quiet', '-m', 'm', '-b', str(MP3_KBPS), '--cbr', source, partial], check=True)
        os.replace(partial, out)
    return out


def stored_png(source, cache_dir):
    """The PNG with its pixels stored (no deflate), when that is the same picture and small enough;
    else the PNG as it is. Made once per content (kept in the build's cache)."""
    with open(source, 'rb') as f:
        data = f.read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        return source
    digest = hashlib.sha256(data).hexdigest()[:20]
    out = os.path.join(cache_dir, digest + '.png')
    keep = os.path.join(cache_dir, digest + '.keep')  # known to stay as it is
    if os.path.isfile(out):
        return out
    if os.path.isfile(keep):
        return source
    import io
    from PIL import Image
    os.makedirs(cache_dir, exist_ok=True)
    picture = Image.open(io.BytesIO(data))
    picture.load()
    packed = io.BytesIO()
    picture.save(packed, format='PNG', compress_level=0, **({'transparency': picture.info['transparency']}
                                                           if 'transparency' in picture.info else {}))
    again = Image.open(io.BytesIO(packed.getvalue()))
    again.load()
    same = (again.mode == picture.mode and again.size == picture.size and again.tobytes() == picture.tobytes() and
            again.info.get('transparency') == picture.info.get('transparency') and
            (picture.mode != 'P' or again.getpalette() == picture.getpalette()))
    if not same or packed.tell() > STORED_PNG_MAX_BYTES:
        open(keep, 'wb').close()
        return source
    with open(out + '.part', 'wb') as f:
        f.write(packed.getvalue())
    os.replace(out + '.part', out)
    return out


def stage_assets(assets, stage, cache_dir):
    """Sorts the generated assets into the two packages' folders (stage/first, stage/audio)."""
    shutil.rmtree(stage, ignore_errors=True)
    for top, _, names in os.walk(assets):
        for name in sorted(names):
            if name.endswith('.stamp'):
                continue
            source = os.path.join(top, name)
            rel = os.path.relpath(source, assets)
            kind = sound_kind(source)
            into = os.path.join(stage, 'audio' if kind else 'first', rel)
            os.makedirs(os.path.dirname(into), exist_ok=True)
            if kind == 'wave':
                source = as_mp3(source, os.path.join(cache_dir, 'audio-mp3'))
            elif not kind:
                source = stored_png(source, os.path.join(cache_dir, 'png-stored'))
            shutil.copyfile(source, into)


def make_package(folder, data_path, js_path, work):
    """One emscripten file package of a folder, mounted at /assets; the outputs change only when
    their contents do."""
    data_tmp = os.path.join(work, os.path.basename(data_path))
    js_tmp = os.path.join(work, os.path.basename(js_path))
    os.makedirs(folder, exist_ok=True)
    # Run from the work folder so that the package names its data file without a path.
    done = subprocess.run([sys.executable, FILE_PACKAGER, os.path.basename(data_path), '--preload', folder + '@/assets',
                           '--js-output=' + os.path.basename(js_path)], cwd=work, capture_output=True, text=True)
    if done.returncode != 0:
        raise SystemExit('package: the file packager failed for %s:\n%s' % (folder, done.stderr))
    replace_if_changed(data_tmp, data_path)
    replace_if_changed(js_tmp, js_path)


def replace_if_changed(new, old):
    """Moves new over old unless old has the same bytes, so time stamps tell of real changes."""
    if os.path.isfile(old) and same_bytes(new, old):
        os.remove(new)
    else:
        os.replace(new, old)


def same_bytes(a, b):
    if os.path.getsize(a) != os.path.getsize(b):
        return False
    with open(a, 'rb') as fa, open(b, 'rb') as fb:
        return fa.read() == fb.read()


def copy_if_changed(source, target):
    if not (os.path.isfile(target) and same_bytes(source, target)):
        shutil.copyfile(source, target)


def write_if_changed(path, data):
    if isinstance(data, str):
        data = data.encode('utf-8')
    try:
        with open(path, 'rb') as f:
            if f.read() == data:
                return
    except FileNotFoundError:
        pass
    with open(path, 'wb') as f:
        f.write(data)


def precompress(site, files):
    """Writes FILE.gz and FILE.br beside each file that they make smaller; returns every file written."""
    import brotli
    written = []
    for rel in files:
        if not rel.endswith(COMPRESSED_SUFFIXES):
            continue
        path = os.path.join(site, rel)
        with open(path, 'rb') as f:
            data = f.read()
        for suffix, pack in (('.gz', lambda d: gzip.compress(d, 9, mtime=0)), ('.br', lambda d: brotli.compress(d, quality=11))):
            copy = path + suffix
            # Made again only when the file is newer than its copy.
            if os.path.isfile(copy) and os.path.getmtime(copy) >= os.path.getmtime(path):
                packed_size = os.path.getsize(copy)
            else:
                packed = pack(data)
                packed_size = len(packed)
                write_if_changed(copy, packed)
            if packed_size <= len(data) * (1 - MIN_SAVING):
                written.append(rel + suffix)
            else:
                os.remove(copy)
    return written


def site_files(site):
    """Every file the site serves but the worker and the compressed copies, relative to the site."""
    files = list(PAGE_FILES) + list(PROGRAM_FILES) + ['manifest.webmanifest']
    for data, js, _ in PACKAGES:
        files += [js, data]
    files += ['icons/' + name for name, _, _, _ in ICONS]
    missing = [f for f in files if not os.path.isfile(os.path.join(site, f))]
    if missing:
        raise SystemExit('package: missing from %s: %s' % (site, ', '.join(missing)))
    return files


def version_of(site, files):
    digest = hashlib.sha256()
    for f in sorted(files):
        digest.update(f.encode() + b'\0')
        with open(os.path.join(site, f), 'rb') as data:
            digest.update(hashlib.sha256(data.read()).digest())
    return digest.hexdigest()[:16]


def remove_others(site, keep):
    """Leaves in the site folder only the files it serves."""
    keep = set(keep)
    for top, dirs, names in os.walk(site, topdown=False):
        for name in names:
            rel = os.path.relpath(os.path.join(top, name), site)
            if rel not in keep:
                os.remove(os.path.join(top, name))
        for name in dirs:
            path = os.path.join(top, name)
            if not os.listdir(path):
                os.rmdir(path)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--build', required=True)
    parser.add_argument('--web', required=True)
    parser.add_argument('--site', help='the site folder (default: BUILD/site)')
    args = parser.parse_args()
    build, web = os.path.abspath(args.build), os.path.abspath(args.web)
    site = os.path.abspath(args.site) if args.site else os.path.join(build, 'site')

    for f in PROGRAM_FILES:
        if not os.path.isfile(os.path.join(build, f)):
            sys.exit('package: %s is missing: build the web program first' % os.path.join(build, f))
    assets = os.path.join(build, 'assets')
    os.makedirs(site, exist_ok=True)
    for f in PROGRAM_FILES:
        copy_if_changed(os.path.join(build, f), os.path.join(site, f))
    for f in PAGE_FILES:
        copy_if_changed(os.path.join(web, f), os.path.join(site, f))

    work = os.path.join(build, 'package-work')
    stage = os.path.join(work, 'stage')
    stage_assets(assets, stage, os.path.join(build, 'package-cache'))
    for data, js, part in PACKAGES:
        make_package(os.path.join(stage, part), os.path.join(site, data), os.path.join(site, js), work)

    make_icons(assets, os.path.join(site, 'icons'))
    write_if_changed(os.path.join(site, 'manifest.webmanifest'), json.dumps(manifest(), indent=2) + '\n')

    files = site_files(site)
    with open(os.path.join(web, 'sw.js'), encoding='utf-8') as f:
        worker = f.read()
    # './' is the page as the address bar names it; the rest by their own names.
    worker = worker.replace('@VERSION@', version_of(site, files))
    worker = worker.replace('@FILES@', json.dumps(['./'] + files))
    write_if_changed(os.path.join(site, 'sw.js'), worker)
    served = files + ['sw.js']
    served += precompress(site, served)
    remove_others(site, served)
    return 0


if __name__ == '__main__':
    sys.exit(main())
