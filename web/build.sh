#!/bin/sh
# Builds the browser version into web/dist:
#
#   sh web/build.sh [BUILD_DIR]
#
# The four programs are compiled from the project's sources with Debian's
# emscripten (into BUILD_DIR, default build-web/ at the top of the tree),
# KaTeX comes from web/node_modules (installed with npm ci from the lock
# file), and the page, the shipped QUORVEL.CNV and VQ.MSG and the examples
# are copied beside them.  Open the result with any static file server,
# e.g.  python3 -m http.server -d web/dist
set -eu
web=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$web")
build=${1:-$top/build-web}
dist=$web/dist
jobs=${JOBS:-2}

if ! command -v emcmake > /dev/null 2>&1; then
  echo "web: emscripten is not installed (apt-get install emscripten)" >&2
  exit 1
fi
# Debian's emscripten runs its JavaScript optimiser with node and looks for
# the modules it needs among Debian's node modules.
NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
export NODE_PATH

# Each program becomes a module factory (createProgram) that is not run on
# load: the page calls its entry point once per instance with the user's
# arguments, on an in-memory file system.
link_flags="-sMODULARIZE=1 -sEXPORT_NAME=createProgram -sINVOKE_RUN=0 \
-sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1 -sFORCE_FILESYSTEM=1 \
-sEXPORTED_RUNTIME_METHODS=callMain,FS -sENVIRONMENT=web,worker,node"
mkdir -p "$build"
emcmake cmake -S "$top" -B "$build" -DQV_TESTS=OFF -DCMAKE_BUILD_TYPE=Release \
  "-DCMAKE_EXE_LINKER_FLAGS=$link_flags" > "$build/configure.log" 2>&1 || {
  cat "$build/configure.log" >&2
  exit 1
}
cmake --build "$build" --target quorvel quorvel2 VQ VQ0 -j "$jobs"

# The renderer, from the locked versions.
if [ ! -f "$web/node_modules/katex/dist/katex.min.js" ] ||
   [ "$web/package-lock.json" -nt "$web/node_modules/.package-lock.json" ]; then
  (cd "$web" && npm ci --no-audit --no-fund)
fi

rm -rf "$dist"
mkdir -p "$dist/programs" "$dist/katex/fonts" "$dist/examples"
cp "$web"/src/index.html "$web"/src/style.css "$web"/src/app.js \
   "$web"/src/worker.js "$web"/src/runner.js "$web"/src/preview.js "$dist/"
for program in quorvel quorvel2 VQ VQ0; do
  cp "$build/$program.js" "$build/$program.wasm" "$dist/programs/"
done
katex=$web/node_modules/katex/dist
cp "$katex/katex.min.js" "$katex/katex.min.css" "$dist/katex/"
# Browsers that run WebAssembly read woff2; the older formats stay out.
cp "$katex"/fonts/*.woff2 "$dist/katex/fonts/"
cp "$katex/../LICENSE" "$dist/katex/LICENSE"
cp "$top/QUORVEL.CNV" "$top/VQ.MSG" "$dist/"
cp "$top"/examples/*.CHI "$top/examples/report.vq" "$web"/examples/*.vq "$dist/examples/"
echo "web: built $dist"
