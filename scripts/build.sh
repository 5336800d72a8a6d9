#!/usr/bin/env bash
# build.sh [plain|sanitize|app]: configures and builds into build/ (GCC) or build-sanitize/ (Clang, with
# AddressSanitizer and UndefinedBehaviorSanitizer), so every test run compiles with both compilers, or
# the app alone (no tests, no benchmarks) into build-app/.
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:-plain}
case "$kind" in
    plain) dir=build; cc=gcc; cxx=g++; flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
    sanitize) dir=build-sanitize; cc=clang; cxx=clang++; flags=(-DCMAKE_BUILD_TYPE=Debug -DGLIMMET_SANITIZE=ON -DGLIMMET_BENCHMARKS=OFF) ;;
    app) dir=build-app; cc=gcc; cxx=g++; flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLIMMET_TESTS=OFF -DGLIMMET_BENCHMARKS=OFF) ;;
    *) echo "usage: build.sh [plain|sanitize|app]" >&2; exit 2 ;;
esac
# CMake keeps the compiler it first found in its cache: a folder configured with the other one
# starts again from nothing rather than mixing objects of two compilers.
cache="$dir/CMakeCache.txt"
if [ -f "$cache" ]; then
    cached=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$cache")
    [ "$(realpath "$cached" 2>/dev/null)" = "$(realpath "$(command -v "$cxx")")" ] || stale=1
fi
if [ -n "${stale:-}" ]; then
    echo "== $dir was configured with another compiler; configuring it again with $cxx"
    rm -rf "$dir"
fi
[ -f "$cache" ] || flags+=(-DCMAKE_C_COMPILER="$(command -v "$cc")" -DCMAKE_CXX_COMPILER="$(command -v "$cxx")")
command -v ccache >/dev/null && flags+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
# GLIMMET_JOBS caps the compile jobs; TARGETS builds only those targets.
cmake --build "$dir" --parallel "${GLIMMET_JOBS:-$(nproc)}" ${TARGETS:+--target $TARGETS}
