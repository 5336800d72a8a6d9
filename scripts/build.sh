#!/usr/bin/env bash
# build.sh [plain|sanitize|app]: configures and builds into build/ or build-sanitize/, or the app alone
# (no tests, no benchmarks) into build-app/.
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:-plain}
case "$kind" in
    plain) dir=build; flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
    sanitize) dir=build-sanitize; flags=(-DCMAKE_BUILD_TYPE=Debug -DGLIMMET_SANITIZE=ON -DGLIMMET_BENCHMARKS=OFF) ;;
    app) dir=build-app; flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLIMMET_TESTS=OFF -DGLIMMET_BENCHMARKS=OFF) ;;
    *) echo "usage: build.sh [plain|sanitize|app]" >&2; exit 2 ;;
esac
command -v ccache >/dev/null && flags+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
# GLIMMET_JOBS caps the compile jobs; TARGETS builds only those targets.
cmake --build "$dir" --parallel "${GLIMMET_JOBS:-$(nproc)}" ${TARGETS:+--target $TARGETS}
