#!/usr/bin/env bash
# build.sh [plain|sanitize]: configures and builds into build/ or build-sanitize/.
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:-plain}
case "$kind" in
    plain) dir=build; flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
    sanitize) dir=build-sanitize; flags=(-DCMAKE_BUILD_TYPE=Debug -DGLIMMET_SANITIZE=ON -DGLIMMET_BENCHMARKS=OFF) ;;
    *) echo "usage: build.sh [plain|sanitize]" >&2; exit 2 ;;
esac
cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$dir" --parallel "$(nproc)"
