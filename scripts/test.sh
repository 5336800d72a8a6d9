#!/usr/bin/env bash
# Sets up what is missing, then builds and runs every test twice: a plain build with GCC and one with
# Clang, AddressSanitizer and UndefinedBehaviorSanitizer, whose run also replays every fuzz target's
# seed corpus once. Both must pass.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --tests

export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen

status=0
for kind in plain sanitize; do
    scripts/build.sh "$kind"
    dir=build; [ "$kind" = sanitize ] && dir=build-sanitize
    echo "== tests ($kind build)"
    ctest --test-dir "$dir" --output-on-failure --parallel "$(nproc)" || status=1
done
exit $status
