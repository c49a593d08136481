#!/usr/bin/python3
"""Turns a recorded session into a web address that replays it in the browser.

Usage: scripts/replay-link.py RECORDING [--save PROGRESS] [--base URL]

RECORDING is a script written by `tarnwold --record FILE`; its first line names the screen size,
seed, time and ads the session had. PROGRESS is the progress file the session started from (none:
a first start). The address opens the game's page, which plays the run out on a throwaway save in
memory with a banner saying it is a replay: the viewer's own save is not touched. Runs are fixed
1/60 s steps from a seed, so the replay is the run that was recorded.

The link's value is "1." and the run as JSON ({size, seed, time, ads, save, script}), deflated and
in base64url (web/loader.js reads it).
"""
import argparse
import base64
import json
import re
import sys
import zlib
from urllib.parse import quote

FORMAT = 1
HEADER = re.compile(r'^# .* replay with --script FILE(?P<options>.*?) and the same progress file\s*$')


def run_of(recording, save_text):
    first = recording.split('\n', 1)[0]
    match = HEADER.match(first)
    if not match:
        raise SystemExit('replay-link: the first line is not the header of a recording made with --record')
    words = match.group('options').split()
    run = {'save': save_text, 'script': recording}
    i = 0
    while i < len(words):
        name = words[i][2:] if words[i].startswith('--') else None
        if name in ('size', 'seed', 'time', 'ads') and i + 1 < len(words):
            run[name] = int(words[i + 1]) if name == 'seed' else words[i + 1]
            i += 2
        elif name == 'demo':
            raise SystemExit('replay-link: a recording of the demonstration scene is not a run to share')
        else:
            raise SystemExit('replay-link: the header names an option this tool does not know: %s' % words[i])
    return run


def link_value(run):
    packer = zlib.compressobj(9, zlib.DEFLATED, -15)  # raw deflate, as the browser's 'deflate-raw'
    packed = packer.compress(json.dumps(run, separators=(',', ':')).encode('utf-8')) + packer.flush()
    return '%d.%s' % (FORMAT, base64.urlsafe_b64encode(packed).decode('ascii').rstrip('='))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('recording')
    parser.add_argument('--save', help='the progress file the recorded session started from')
    parser.add_argument('--base', default='http://127.0.0.1:8000/', help='the address of the game page')
    args = parser.parse_args()
    with open(args.recording, encoding='utf-8') as f:
        recording = f.read()
    save_text = ''
    if args.save:
        with open(args.save, encoding='utf-8') as f:
            save_text = f.read()
    print(args.base + '?replay=' + quote(link_value(run_of(recording, save_text)), safe='.-_'))
    return 0


if __name__ == '__main__':
    sys.exit(main())
