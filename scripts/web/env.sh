# Sourced by every script of the web build: where things go, and what Debian's emscripten
# needs when the machine's node is not Debian's own.
#   WEB_DIR     build-web/ of this checkout
#   WEB_PREFIX  the libraries built for the web (include/, lib/, lib/pkgconfig/)
#   WEB_SRC     the unpacked source packages
# The checkout is two folders above the sourcing script, unless WEB_ROOT names it already.
[ -n "${WEB_ROOT:-}" ] || WEB_ROOT=$(cd "$(dirname "$0")/../.." 2>/dev/null && pwd)
[ -f "$WEB_ROOT/scripts/web/env.sh" ] || { echo "env.sh: cannot find the checkout from $0" >&2; exit 1; }
WEB_DIR=$WEB_ROOT/build-web
WEB_CACHE=$WEB_DIR/cache
WEB_PREFIX=$WEB_CACHE/prefix
WEB_SRC=$WEB_DIR/src
WEB_JOBS=${JOBS:-$(nproc)}
export WEB_ROOT WEB_DIR WEB_CACHE WEB_PREFIX WEB_SRC WEB_JOBS

# emscripten's JavaScript tools load acorn, which Debian keeps in its own folder of node
# modules; a node from elsewhere does not look there.
acorn_json=$(dpkg -L node-acorn 2>/dev/null | grep '/acorn/package.json$' | head -n 1)
[ -n "$acorn_json" ] || { echo "env.sh: node-acorn is not installed (scripts/install-web-deps)" >&2; exit 1; }
NODE_PATH=$(dirname "$(dirname "$acorn_json")")${NODE_PATH:+:$NODE_PATH}
export NODE_PATH

# emscripten's JavaScript runs configure's test programs under node; a node that has fetch
# would load their .wasm through it and fail on a file path: it is turned off.
if node --no-experimental-fetch -e 0 2>/dev/null; then
    case " ${NODE_OPTIONS:-} " in
        *" --no-experimental-fetch "*) ;;
        *) NODE_OPTIONS="${NODE_OPTIONS:+$NODE_OPTIONS }--no-experimental-fetch" ;;
    esac
    export NODE_OPTIONS
fi

# Debian's cache of emscripten's system libraries is frozen (read-only, never built into).
# The build keeps a writable copy of its own, seeded from Debian's, so that whatever emcc
# must build beyond the prebuilt libraries lands under build-web/.
em_version=$(dpkg-query -W -f='${Version}' emscripten 2>/dev/null)
[ -n "$em_version" ] || { echo "env.sh: emscripten is not installed (scripts/install-web-deps)" >&2; exit 1; }
EM_CACHE=$WEB_CACHE/emscripten
if [ "$(cat "$EM_CACHE.seeded" 2>/dev/null)" != "$em_version" ]; then
    rm -rf "$EM_CACHE" "$EM_CACHE.seeded"
    mkdir -p "$WEB_CACHE"
    cp -a /usr/share/emscripten/cache "$EM_CACHE"
    echo "$em_version" > "$EM_CACHE.seeded"
fi
EM_FROZEN_CACHE=     # empty: not frozen
# The copy is tied to the emscripten it came with (above), so emcc's own check of its
# set-up on every call (a sixth of the time of a configure test) is left out.
EMCC_SKIP_SANITY_CHECK=1
export EM_CACHE EM_FROZEN_CACHE EMCC_SKIP_SANITY_CHECK

# Libraries find each other in the prefix, never on the build machine.
EM_PKG_CONFIG_PATH=$WEB_PREFIX/lib/pkgconfig
PKG_CONFIG_LIBDIR=$WEB_PREFIX/lib/pkgconfig
PKG_CONFIG_PATH=
export EM_PKG_CONFIG_PATH PKG_CONFIG_LIBDIR PKG_CONFIG_PATH

# Every library is optimised alike, without threads. C++ exceptions and C's setjmp/longjmp
# (libpng's errors, cairo's and FreeType's rasterisers) are WebAssembly's own exceptions: a call
# that may throw or jump stays in the module, where emscripten's default would send it out to a
# JavaScript trampoline and back. Everything linked together must share the mode (the game's
# web/CMakeLists.txt and the minimal page too).
WEB_SJLJ="-sSUPPORT_LONGJMP=wasm"
WEB_CFLAGS="-O2 $WEB_SJLJ"
WEB_CXXFLAGS="$WEB_CFLAGS -fwasm-exceptions"
export WEB_SJLJ WEB_CFLAGS WEB_CXXFLAGS
