#!/usr/bin/env bash
# fuzz.sh TARGET [SECONDS]: builds one fuzz target of the sanitize build and runs it that long (60 s
# unless told), starting from its seeds in the tree. What it finds new goes to a scratch corpus in
# build-sanitize/fuzz-runs/TARGET, never into the tree; a finding is left there (crash-*, leak-*,
# timeout-*) and the script fails. Replay one with: build-sanitize/fuzz/.../TARGET FILE
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 1 ]; then
    echo "usage: fuzz.sh TARGET [SECONDS]" >&2
    exit 2
fi
target=$1
seconds=${2:-60}

# The list of targets comes from configuring, so configure before asking for one.
TARGETS=$target scripts/build.sh sanitize || {
    echo "fuzz.sh: could not build $target; targets: $(ls build-sanitize/fuzz-targets 2>/dev/null | tr '\n' ' ')" >&2
    exit 2
}
info=build-sanitize/fuzz-targets/$target
binary=$(sed -n 1p "$info")
seeds=$(sed -n 2p "$info")
dict=$(sed -n 3p "$info")

run=build-sanitize/fuzz-runs/$target
mkdir -p "$run/corpus"
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
# Readers write through fsync; on a memory file system that costs nothing, and the fuzzer runs far faster.
[ -d /dev/shm ] && [ -w /dev/shm ] && export TMPDIR=/dev/shm
cd "$run"
# The first folder takes new inputs; the seeds are only read.
exec "$binary" -max_total_time="$seconds" -timeout=30 -print_final_stats=1 -artifact_prefix="$PWD/" \
    ${dict:+-dict="$dict"} corpus "$seeds"
