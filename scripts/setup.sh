#!/usr/bin/env bash
# Shared set-up of ./play and ./test: installs the Debian packages that are missing (quietly, and only
# when something is missing), then configures and builds one build tree.
# Usage: scripts/setup.sh [--target NAME] BUILD_DIR CMAKE_BUILD_TYPE [extra cmake args...]
# With --target only that target and what it needs is built (./play builds the game alone).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
target=()
if [[ ${1:-} == --target ]]; then target=(--target "$2"); shift 2; fi
build_dir=$1; build_type=$2; shift 2

"$root/scripts/install-packages.sh"

jobs=${TARNWOLD_JOBS:-$(nproc 2>/dev/null || echo 2)}
if [[ ! -f "$build_dir/CMakeCache.txt" ]]; then
  echo "Configuring ${build_dir#"$root"/}"
  cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE="$build_type" "$@" >/dev/null
fi
log="$build_dir/last-build.log"
what=${target[1]:-everything}
[[ $what == tarnwold ]] && what="the game and its assets"
# The build's own progress ("[ 42%] ...") shown on one line while it runs, on a terminal.
show_progress() {
  local line percent shown=""
  while IFS= read -r line; do
    printf '%s\n' "$line" >>"$log"
    [[ -t 1 && $line =~ ^\[\ *([0-9]+)%\] ]] || continue
    percent=${BASH_REMATCH[1]}
    if [[ $percent != "$shown" ]]; then printf '\rBuilding %s in %s: %3s%%' "$what" "${build_dir#"$root"/}" "$percent"; shown=$percent; fi
  done
  [[ -t 1 && -n $shown ]] && printf '\n'
  return 0
}
: >"$log"
if [[ ! -t 1 ]]; then echo "Building $what in ${build_dir#"$root"/} (log: ${log#"$root"/})"; fi
if ! cmake --build "$build_dir" -j "$jobs" "${target[@]}" 2>&1 | show_progress; then
  grep -E 'error|Error|warning' "$log" | head -n 60 || tail -n 60 "$log"
  echo "Build failed; the whole log is in $log" >&2
  exit 1
fi
