#!/usr/bin/env bash
# Writes what the game does, byte for byte, into OUTDIR: the simulator's tables (and per-run lines)
# for every hero and policy, for every curse and gift, with and without upgrades in the save, and the
# progress file, trace and log of the end-to-end scripts played headless. A change that should not
# alter behaviour leaves `diff -r BEFORE AFTER` empty.
# Usage: scripts/behaviour-snapshot.sh OUTDIR [BUILD_DIR]   (BUILD_DIR defaults to build/test, built)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$1
build=$(cd "${2:-$root/build/test}" && pwd)
app=$build/tarnwold
tests=$build/tests/tarnwold_tests
[[ -x $app && -x $tests ]] || { echo "build $build first (tarnwold and tarnwold_tests)" >&2; exit 1; }
rm -rf "$out"
mkdir -p "$out/sim" "$out/e2e"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# Saves the simulator reads: none, and one with every upgrade bought a few levels (owned when capped at 1).
mkdir -p "$work/empty" "$work/upgraded"
for tab in 0 1 2 3 4; do
  for item in 1 2 3 4 5 6 7 8 9 10; do
    case $item in 5|10) level=1 ;; *) level=$(( (tab + item) % 4 + 2 )) ;; esac
    [[ $tab == 4 && $item != 1 && $item != 6 ]] && level=1
    echo "SS$tab$item.png=$level"
  done
done > "$work/upgraded/progress"

# One line per simulation: NAME RUNS HERO POLICY CURSE SAVE
{
  for hero in 1 2 3; do
    for policy in greedy forward; do
      echo "hero$hero-$policy 200 $hero $policy 0 empty"
      echo "hero$hero-$policy-upgraded 200 $hero $policy 0 upgraded"
    done
  done
  for curse in $(seq 1 30); do
    hero=$(( curse % 3 + 1 ))
    echo "curse$curse-hero$hero 40 $hero greedy $curse upgraded"
    echo "curse$curse-hero$hero-plain 40 $hero forward $curse empty"
  done
} > "$work/simulations"

simulate() {
  local name=$1 runs=$2 hero=$3 policy=$4 curse=$5 save=$6
  local data="$work/data-$name"
  cp -r "$work/$save" "$data"
  (cd "$work" && "$app" --simulate "$runs" --hero "$hero" --policy "$policy" --seed 1 --time 2026-03-04T10:00:00 \
     --curse "$curse" --data-dir "$data" --csv "$out/sim/$name.csv" >"$out/sim/$name.txt" 2>"$work/$name.err") ||
    { echo "simulation $name failed:" >&2; cat "$work/$name.err" >&2; return 1; }
}
export -f simulate
export app work out
xargs -P "${SNAPSHOT_JOBS:-6}" -L 1 bash -c 'simulate "$@"' _ < "$work/simulations"

# The end-to-end scripts of the app's tests, with the options they use.
png_size() { python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print(*struct.unpack(">II", d[16:24]))' "$1"; }
read -r gw gh < <(png_size "$build/assets/GameOverTable.png")
game_over_tap() {  # the game-over panel's button at fractions (fx, fy) of its image, on 540x960
  python3 -c 'import sys; w,h,fx,fy=map(float,sys.argv[1:]); s=0.35*960/h
print("tap %g %g" % ((270+(fx-0.5)*w*s)/540, (480+(fy-0.5)*h*s)/960))' "$gw" "$gh" "$1" "$2"
}
{
  printf 'key Return\nwait 1.2\nkey Return\nwait 1.5\nkey Up\nwait 1.2\nkey Left\nwait 1.2\n'
  printf 'key 1\nwait 0.5\nkey P\nwait 1.2\nkey P\nwait 1.2\nwait 900\n'
  game_over_tap 0.725 0.65; printf 'wait 0.2\n'
  game_over_tap 0.725 0.65; printf 'wait 0.2\n'
  printf 'key Return\nwait 1.5\nquit\n'
} > "$work/whole-run.txt"
printf 'key Return\nwait 1.2\nkey Return\nwait 1.5\nkey Up\nwait 1.2\nkey Left\nwait 1.2\nkey Right\nwait 1.2\nwait 900\nquit\n' \
  > "$work/keys.txt"
printf 'tap 0.5 0.15\nwait 1.2\ntap 0.5 0.15\nwait 1.5\ntap 0.5 0.604\nwait 1.2\ntap 0.2 0.458\nwait 1.2\ntap 0.8 0.458\nwait 1.2\nwait 900\nquit\n' \
  > "$work/taps.txt"
(cd "$work" && TARNWOLD_JOURNEY_SCRIPT="$work/journey.txt" "$tests" --gtest_filter='WholeGameJourney.*' >"$work/journey.log" 2>&1) ||
  { echo "the journey test failed:" >&2; tail -20 "$work/journey.log" >&2; exit 1; }

play() {  # NAME SEED: the script $work/NAME.txt on a fresh save
  local name=$1 seed=$2 dir="$out/e2e/$1"
  mkdir -p "$dir"
  cp "$work/$name.txt" "$dir/script.txt"
  (cd "$work" && "$app" --headless --size 540x960 --seed "$seed" --time 2026-12-23T10:00:00 --data-dir "$work/e2e-$name" \
     --script "$dir/script.txt" --trace "$dir/trace.txt" --log "$dir/log.txt" >/dev/null 2>"$work/$name.err") ||
    { echo "script $name failed:" >&2; cat "$work/$name.err" >&2; exit 1; }
  cp "$work/e2e-$name/progress" "$dir/progress"
}
play whole-run 7
play keys 7
play taps 7
play journey 1
echo "behaviour snapshot in $out: $(find "$out" -type f | wc -l) files"
