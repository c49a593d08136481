#!/usr/bin/env bash
# Shared set-up of ./play and ./test: installs the Debian packages that are missing (quietly, and only
# when something is missing), then configures and builds one build tree.
# Usage: scripts/setup.sh BUILD_DIR CMAKE_BUILD_TYPE [extra cmake args...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$1; build_type=$2; shift 2

"$root/scripts/install-packages.sh"

jobs=$(nproc 2>/dev/null || echo 2)
if [[ ! -f "$build_dir/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE="$build_type" "$@" >/dev/null
fi
log="$build_dir/last-build.log"
if ! cmake --build "$build_dir" -j "$jobs" >"$log" 2>&1; then
  grep -E 'error|Error|warning' "$log" | head -n 60 || tail -n 60 "$log"
  echo "Build failed; the whole log is in $log" >&2
  exit 1
fi
