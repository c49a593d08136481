#!/usr/bin/env bash
# Runs ./test on a clean clone of the current commit while every core is kept busy by Debian's
# stress-ng, ROUNDS times in a row (default 3), the load on for the whole run: a test that leans on
# timing fails here first. Stops at the first round that fails. TARNWOLD_JOBS=N is passed on to ./test.
# Usage: scripts/test-under-load.sh [ROUNDS] [CLONE_DIR]   (CLONE_DIR defaults to a new temporary one)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-3}
"$root/scripts/install-packages.sh"
command -v stress-ng >/dev/null || { echo "stress-ng is missing (scripts/debian-packages.txt)" >&2; exit 1; }
clone=${2:-$(mktemp -d "${TMPDIR:-/tmp}/tarnwold-load.XXXXXX")}
[[ -e $clone/.git ]] || git clone -q "$root" "$clone"
echo "clean clone of $(git -C "$clone" log -1 --format='%h %s') in $clone"

stress-ng --cpu "$(nproc)" --timeout 0 --quiet &
stress=$!
trap 'kill "$stress" 2>/dev/null; wait "$stress" 2>/dev/null || true' EXIT
for ((round = 1; round <= rounds; round++)); do
  started=$SECONDS
  echo "round $round of $rounds: ./test with stress-ng --cpu $(nproc) (load $(cut -d' ' -f1 /proc/loadavg))"
  if ! (cd "$clone" && ./test) >"$clone/test-round-$round.log" 2>&1; then
    echo "round $round failed after $((SECONDS - started)) s; its output: $clone/test-round-$round.log" >&2
    grep -E "tests passed|\(Failed\)|\(Timeout\)|\*\*\*" "$clone/test-round-$round.log" >&2 || tail -n 30 "$clone/test-round-$round.log" >&2
    exit 1
  fi
  echo "round $round passed in $((SECONDS - started)) s: $(grep -E 'tests passed' "$clone/test-round-$round.log")"
done
echo "all $rounds rounds passed under load"
