#!/usr/bin/env bash
# Builds the web version of the game into build/web (installing what is missing) and serves it.
# Usage: scripts/web.sh [--build-only] [--port N] [--browser-tests]
#   --browser-tests also installs what tests/web needs (playwright-core from npm), quietly and only
#   when it is missing or its lock file changed.
# The site is build/web/site/, plain static files and nothing else: the page, the program, the packed
# assets, the manifest, the icons and the service worker (with .br/.gz copies beside them); any web
# server can host that folder as it is. It is served by web/serve.py (precompressed, revalidated).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/web"
site="$build/site"
port=8000
serve=1
browser_tests=0
while (($#)); do
  case "$1" in
    --build-only) serve=0 ;;
    --port)
      [[ $# -ge 2 && "$2" =~ ^[0-9]+$ && "$2" -ge 1 && "$2" -le 65535 ]] || { echo "--port needs a number from 1 to 65535" >&2; exit 2; }
      port=$2; shift ;;
    --port=*) port=${1#--port=}; [[ "$port" =~ ^[0-9]+$ ]] || { echo "--port needs a number" >&2; exit 2; } ;;
    --web) ;;
    --browser-tests) browser_tests=1 ;;
    -h|--help) sed -n '2,7p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "unknown option for the web build: $1 (--build-only, --port N, --browser-tests)" >&2; exit 2 ;;
  esac
  shift
done

"$root/scripts/install-packages.sh"

# emscripten's optimiser needs Debian's acorn, whichever node is first on PATH.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
jobs=${TARNWOLD_JOBS:-$(nproc 2>/dev/null || echo 2)}
((jobs > 8)) && jobs=8
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  echo "Configuring the web build in $build"
  mkdir -p "$build"
  emcmake cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >"$build/configure.log" 2>&1 ||
    { tail -n 40 "$build/configure.log"; echo "Configuring the web build failed; the log is in $build/configure.log" >&2; exit 1; }
fi
log="$build/last-build.log"
if ! cmake --build "$build" -j "$jobs" >"$log" 2>&1; then
  grep -E 'error|Error' "$log" | head -n 60 || tail -n 60 "$log"
  echo "The web build failed; the whole log is in $log" >&2
  exit 1
fi
/usr/bin/python3 "$root/web/package.py" --build "$build" --web "$root/web" --site "$site"

if ((browser_tests)); then
  tests="$root/tests/web"
  if [[ ! -d "$tests/node_modules/playwright-core" || "$tests/package-lock.json" -nt "$tests/node_modules/.package-lock.json" ]]; then
    echo "Installing the browser tests' npm packages in $tests/node_modules"
    npm ci --prefix "$tests" --no-audit --no-fund --loglevel=error >/dev/null
  fi
fi

if ((serve)); then
  echo "Serving the site $site at http://127.0.0.1:$port/ (Ctrl+C stops)"
  exec /usr/bin/python3 "$root/web/serve.py" --directory "$site" --port "$port"
else
  echo "Built the web site in $site; serve it with: ./play --web --port $port (http://127.0.0.1:$port/)"
fi
