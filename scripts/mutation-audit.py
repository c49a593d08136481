#!/usr/bin/env python3
"""Mutation audit: small, plausible edits to the rule lines of game/ and engine/services/, one at a
time; for each, the native test suite is built and run, and an edit no test notices is a survivor.

The edits are made in a copy of the sources (the worktree is never touched), built without
sanitizers (a plain optimised build: the audit asks whether a test fails, not whether memory is
misused) and judged by the native GoogleTest suite, run in parallel shards; the browser tests are
not run. The mutants are drawn from every candidate with a fixed seed, so two audits with the same
seed and sample size try the same edits: run one before adding tests and one after.

Usage: scripts/mutation-audit.py [--sample N] [--seed S] [--jobs J] [--shards K] [--work DIR]
                                 [--list] [--only FILE[:LINE]] [--exclude-tests PATTERN]
                                 [--survivors-of OUTPUT]
Prints one line per mutant (killed, with the first test that failed; SURVIVED; or not built), then
the survivors and the score: killed / (killed + survived), the edits that do not build left out.
--survivors-of OUTPUT tries again only the survivors an earlier audit printed to OUTPUT (the
others were killed then and stay killed when tests are only added).
"""

import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
AUDITED = ["game", "engine/services"]

# One edit each: a pattern found outside strings and comments, and what it becomes.
OPERATORS = [
    ("<=", r"(?<![<>=!])<=(?!=)", ">"),
    (">=", r"(?<![<>=!])>=(?!=)", "<"),
    ("<", r"(?<![<>=!-])<(?![<>=])", "<="),
    (">", r"(?<![<>=!-])>(?![<>=])", ">="),
    ("==", r"(?<![<>=!])==(?!=)", "!="),
    ("!=", r"!=", "=="),
    ("&&", r"&&", "||"),
    ("||", r"\|\|", "&&"),
    ("+", r"(?<=\s)\+(?=\s)", "-"),
    ("-", r"(?<=\s)-(?=\s)", "+"),
    ("*", r"(?<=\s)\*(?=\s)", "/"),
    ("/", r"(?<=\s)/(?=\s)", "*"),
    ("true", r"\btrue\b", "false"),
    ("false", r"\bfalse\b", "true"),
    ("number", r"(?<![\w.])(\d+(?:\.\d+)?)(f?)(?![\w.])", None),  # a number one step off
]

# Lines that hold no rule: includes and declarations, logging, and the placing, sizing and
# drawing of nodes (the layout has its own tests, screenshots among them; the audit is of rules).
SKIP_LINE = re.compile(
    r"^\s*(#|//|\*|/\*)|^\s*(namespace|using|class|struct)\b|\b(static_assert|template\s*<)"
    r"|\b(logLine|log_?\.write|log\(\)|formatString|snprintf|playEffect)\b"
    r"|\b(setPosition\w*|setScale\w*|setAnchorPoint|addChild|setContentSize|setColor|setOpacity|setRotation"
    r"|createWithTTF|Sprite::create|Vec2|Size|Rect|fillRect|drawImage|setDimensions|setFontSize|runAction|MoveBy"
    r"|MoveTo|FadeTo|ScaleBy)\b")
ARITHMETIC = {"+", "-", "*", "/"}


def code_part(line):
    """The line with string and character literals and the trailing comment blanked out."""
    out, i, quote = [], 0, None
    while i < len(line):
        c = line[i]
        if quote:
            if c == "\\":
                out.append("  ")
                i += 2
                continue
            out.append(" ")
            if c == quote:
                quote = None
        elif c in "\"'":
            quote = c
            out.append(" ")
        elif line.startswith("//", i):
            out.append(" " * (len(line) - i))
            break
        else:
            out.append(c)
        i += 1
    return "".join(out)


def stepped_number(text, suffix):
    if "." in text:
        value = float(text)
        digits = len(text.split(".")[1])
        return f"{value + 10 ** -digits:.{digits}f}{suffix}" if value < 1 else f"{value + 1:.{digits}f}{suffix}"
    return f"{int(text) + 1}{suffix}"


def candidates():
    found = []
    for top in AUDITED:
        for path in sorted((ROOT / top).rglob("*.cpp")) + sorted((ROOT / top).rglob("*.h")):
            rel = path.relative_to(ROOT).as_posix()
            for number, line in enumerate(path.read_text().splitlines(), 1):
                if SKIP_LINE.search(line):
                    continue
                code = code_part(line)
                if "#include" in code or "<<" in code or ">>" in code:
                    continue
                # Template arguments and pointers look like operators: leave out lines that hold them.
                templated = re.search(r"\w<[\w:, *&]+>", code)
                for name, pattern, replacement in OPERATORS:
                    if templated and name in ("<", ">", "<=", ">="):
                        continue
                    if name in ARITHMETIC and '"' in line:
                        continue  # text put together, not a sum
                    for match in re.finditer(pattern, code):
                        if name == "number":
                            if re.search(r"\[\s*$", code[: match.start()]):
                                continue  # an array's size
                            new = stepped_number(match.group(1), match.group(2))
                        else:
                            new = replacement
                        mutated = line[: match.start()] + new + line[match.end():]
                        found.append((rel, number, name, line, mutated))
    return found


def run(cmd, cwd, log, timeout=None, env=None):
    with open(log, "a") as out:
        try:
            return subprocess.run(cmd, cwd=cwd, stdout=out, stderr=subprocess.STDOUT, timeout=timeout, env=env).returncode
        except subprocess.TimeoutExpired:
            return "timeout"


def copy_sources(dest):
    files = subprocess.run(["git", "ls-files", "-co", "--exclude-standard", "-z"], cwd=ROOT, check=True,
                           capture_output=True).stdout.split(b"\0")
    for name in files:
        if not name:
            continue
        rel = name.decode()
        if rel.startswith("build/") or "/node_modules/" in rel:
            continue
        src, dst = ROOT / rel, dest / rel
        if src.is_file():
            dst.parent.mkdir(parents=True, exist_ok=True)
            if not dst.exists() or dst.read_bytes() != src.read_bytes():
                shutil.copy2(src, dst)


def suite_passes(build, shards, exclude, log):
    """True when every shard of the native suite passes (each stops at its first failure)."""
    tests_dir = build / "tests"
    env = dict(os.environ, GTEST_TOTAL_SHARDS=str(shards), GTEST_FAIL_FAST="1")
    procs = []
    with open(log, "a") as out:
        for index in range(shards):
            shard_env = dict(env, GTEST_SHARD_INDEX=str(index))
            procs.append(subprocess.Popen([str(tests_dir / "tarnwold_tests"), f"--gtest_filter=-{exclude}"],
                                          cwd=tests_dir, env=shard_env, stdout=out, stderr=subprocess.STDOUT))
        deadline = time.time() + 900
        ok = True
        while procs:
            for p in list(procs):
                code = p.poll()
                if code is None:
                    continue
                procs.remove(p)
                if code != 0:
                    ok = False
            if not ok or time.time() > deadline:
                ok = False
                for p in procs:
                    p.kill()
                    p.wait()
                break
            time.sleep(0.1)
    return ok


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--sample", type=int, default=60, help="mutants to try (0: all)")
    parser.add_argument("--seed", type=int, default=27)
    parser.add_argument("--jobs", type=int, default=6, help="build jobs")
    parser.add_argument("--shards", type=int, default=4, help="test processes run side by side")
    parser.add_argument("--work", default=str(ROOT / "build" / "mutation"))
    parser.add_argument("--list", action="store_true", help="print the sample and stop")
    parser.add_argument("--only", help="FILE or FILE:LINE: mutants of that file or line only")
    # The harness that hides each asset file in turn checks no rule and takes most of the suite's time.
    parser.add_argument("--exclude-tests", default="MissingAssetHarness.*")
    parser.add_argument("--survivors-of", help="an earlier audit's output: try its survivors again")
    args = parser.parse_args()

    everything = candidates()
    if args.only:
        file, _, line = args.only.partition(":")
        everything = [c for c in everything if c[0] == file and (not line or c[1] == int(line))]
    sample = everything
    if args.survivors_of:
        wanted = set()
        for line in Path(args.survivors_of).read_text().splitlines():
            m = re.match(r"\[\d+/\d+\] SURVIVED\s+(\S+):(\d+) \[(\S+)\] (.*?)  \(\d+ s\)$", line)
            if m:
                wanted.add((m.group(1), int(m.group(2)), m.group(3), m.group(4)))
        sample = [c for c in everything if (c[0], c[1], c[2], c[4].strip()) in wanted]
        print(f"{len(wanted)} survivors in {args.survivors_of}; {len(sample)} of them found again")
    elif args.sample and len(everything) > args.sample:
        sample = random.Random(args.seed).sample(everything, args.sample)
        sample.sort(key=lambda c: (c[0], c[1]))
    print(f"{len(everything)} candidate edits in {', '.join(AUDITED)}; trying {len(sample)} (seed {args.seed})")
    if args.list:
        for rel, number, name, _, mutated in sample:
            print(f"{rel}:{number} [{name}] {mutated.strip()}")
        return 0

    work = Path(args.work)
    src, build, logs = work / "src", work / "build", work / "logs"
    for d in (src, build, logs):
        d.mkdir(parents=True, exist_ok=True)
    copy_sources(src)
    base_log = logs / "baseline.log"
    base_log.write_text("")
    if not (build / "CMakeCache.txt").exists():
        if run(["cmake", "-S", str(src), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release"], src, base_log) != 0:
            print(f"configuring failed: {base_log}")
            return 1
    build_cmd = ["cmake", "--build", str(build), "-j", str(args.jobs), "--target", "tarnwold_tests", "tarnwold"]
    if run(build_cmd, src, base_log) != 0:
        print(f"the unmutated build failed: {base_log}")
        return 1
    if not suite_passes(build, args.shards, args.exclude_tests, base_log):
        print(f"the suite fails without any edit; nothing to judge: {base_log}")
        return 1

    killed, survived, unbuilt = 0, [], 0
    for index, (rel, number, name, original, mutated) in enumerate(sample, 1):
        path = src / rel
        text = path.read_text()
        lines = text.split("\n")
        assert lines[number - 1] == original
        lines[number - 1] = mutated
        log = logs / f"mutant-{index:03d}.log"
        log.write_text(f"{rel}:{number} [{name}]\n- {original.strip()}\n+ {mutated.strip()}\n")
        started = time.time()
        try:
            path.write_text("\n".join(lines))
            if run(build_cmd, src, log) != 0:
                verdict = "not built"
                unbuilt += 1
            elif suite_passes(build, args.shards, args.exclude_tests, log):
                verdict = "SURVIVED"
                survived.append((rel, number, name, original, mutated))
            else:
                verdict = "killed"
                killed += 1
        finally:
            path.write_text(text)
        by = ""
        if verdict == "killed":
            failed = re.findall(r"^\[  FAILED  \] (\S+)", log.read_text(errors="replace"), re.M)
            by = f"  by {failed[0]}" if failed else "  (a test crashed or hung)"
            log.unlink()
        print(f"[{index}/{len(sample)}] {verdict:9} {rel}:{number} [{name}] {mutated.strip()}  "
              f"({time.time() - started:.0f} s){by}", flush=True)
    # The tree is left as it was: the next audit starts from an unmutated build.
    run(build_cmd, src, base_log)

    print("\nsurvivors:")
    for rel, number, name, original, mutated in survived:
        print(f"  {rel}:{number} [{name}]\n    - {original.strip()}\n    + {mutated.strip()}")
    judged = killed + len(survived)
    score = 100.0 * killed / judged if judged else 0
    print(f"\nscore: {killed} of {judged} mutants killed ({score:.1f} %); {len(survived)} survived, "
          f"{unbuilt} did not build")
    return 0


if __name__ == "__main__":
    sys.exit(main())
