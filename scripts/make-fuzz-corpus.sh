#!/usr/bin/env bash
# make-fuzz-corpus.sh: makes the seed corpora under fuzz/*/corpus/ again from real files the tests write.
# Runs test binaries of the plain build with GLIMMET_KEEP_TEST_FILES set, so their temporary folders
# stay, then keeps the smallest distinct files of each kind as the seeds of the target that reads them.
set -euo pipefail
cd "$(dirname "$0")/.."

tests=(
    tests/store/store_tests
    tests/platform/platform_tests
)
names=()
for t in "${tests[@]}"; do names+=("$(basename "$t")"); done
TARGETS="${names[*]}" scripts/build.sh plain

scratch=$(mktemp -d "${TMPDIR:-/tmp}/glimmet-corpus.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/tmp"
for t in "${tests[@]}"; do
    echo "== running $t"
    GLIMMET_KEEP_TEST_FILES=1 TMPDIR="$scratch/tmp" QT_QPA_PLATFORM=offscreen GLIMMET_SOURCE_DIR="$PWD" \
        "build/$t" >"$scratch/$(basename "$t").log" 2>&1 ||
        echo "   (some tests failed; their files are kept all the same; see the log)" >&2
done

python3 - "$scratch/tmp" <<'PY'
import hashlib, json, os, sys

root = sys.argv[1]
# A seed corpus stays small: its replay is part of every sanitize run.
LARGEST_FILE = 8 * 1024
BUDGET = 32 * 1024

def load(path):
    try:
        return json.loads(open(path, 'rb').read())
    except Exception:
        return None

def kind_of(path):
    name = os.path.basename(path)
    if name == 'Shelf.json':
        return ['fuzz/store/corpus/manifest']
    if name == 'Defaults.json':
        # A chord is stored in the same file; the dictionary holds its key.
        return ['fuzz/store/corpus/defaults', 'fuzz/studio/corpus/chord']
    if name.endswith('.json'):
        value = load(path)
        if isinstance(value, dict) and 'marks' in value:
            return ['fuzz/store/corpus/timeline']
    return []

def paths(value, at=''):
    if isinstance(value, dict):
        for key, item in value.items():
            yield from paths(item, at + '/' + key)
    elif isinstance(value, list):
        for item in value:
            yield from paths(item, at + '[]')
    else:
        yield at + ':' + type(value).__name__

# Files with the same keys holding the same kinds of values are one shape; a file that is not JSON
# (the damaged ones the tests write on purpose) is a shape of its own.
def shape(data):
    try:
        return ' '.join(sorted(set(paths(json.loads(data)))))
    except Exception:
        return 'raw ' + hashlib.sha1(data).hexdigest()

found = {}
for folder, _, files in os.walk(root):
    for name in files:
        path = os.path.join(folder, name)
        if os.path.islink(path) or not os.path.isfile(path):
            continue
        for kind in kind_of(path):
            data = open(path, 'rb').read()
            if len(data) <= LARGEST_FILE:
                found.setdefault(kind, {}).setdefault(shape(data), []).append(data)

for kind in sorted(found):
    os.makedirs(kind, exist_ok=True)
    for old in os.listdir(kind):
        os.remove(os.path.join(kind, old))
    used = 0
    # The smallest file of every shape, smallest shapes first: many shapes serve a fuzzer better than
    # many files of one.
    seeds = sorted(min(files, key=lambda d: (len(d), d)) for files in found[kind].values())
    for data in sorted(seeds, key=lambda d: (len(d), d)):
        if used + len(data) > BUDGET:
            break
        open(os.path.join(kind, hashlib.sha1(data).hexdigest()[:16]), 'wb').write(data)
        used += len(data)
    print(f'{kind}: {len(os.listdir(kind))} seeds, {used} bytes')
PY
