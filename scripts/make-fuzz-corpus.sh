#!/usr/bin/env bash
# make-fuzz-corpus.sh: makes the seed corpora under fuzz/*/corpus/ again from real files the tests write.
# Runs test binaries of the plain build with GLIMMET_KEEP_TEST_FILES set, so their temporary folders
# stay and the bytes they pass over the wire, to the keychain or in a drop are kept as files too
# (tests/support/KeptSample.h), then keeps the smallest distinct files of each kind as the seeds of
# the target that reads them.
set -euo pipefail
cd "$(dirname "$0")/.."

# Each test binary, with the wrapper it needs after a colon.
tests=(
    tests/store/store_tests
    tests/platform/platform_tests
    tests/media/media_tests
    tests/studio/studio_ops_tests
    tests/workspace/workspace_tests
    tests/devices/session/session_tests
    tests/devices/wireless/wireless_receiver_tests:with-avahi.sh
)
names=()
for t in "${tests[@]}"; do names+=("$(basename "${t%%:*}")"); done
TARGETS="${names[*]}" scripts/build.sh plain

scratch=$(mktemp -d "${TMPDIR:-/tmp}/glimmet-corpus.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/tmp"
for entry in "${tests[@]}"; do
    t=${entry%%:*}
    wrapper=()
    [ "$t" != "$entry" ] && wrapper=("tests/support/${entry#*:}")
    echo "== running $t"
    GLIMMET_KEEP_TEST_FILES=1 TMPDIR="$scratch/tmp" QT_QPA_PLATFORM=offscreen GLIMMET_SOURCE_DIR="$PWD" \
        "${wrapper[@]}" "build/$t" >"$scratch/$(basename "$t").log" 2>&1 ||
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

FRAME_HEADER = 5
IMAGE, PREVIEW_FRAME, REMEMBER = 6, 12, 17

def frame_seeds(data):
    yield 'fuzz/devices/corpus/session_frame', data
    if len(data) <= FRAME_HEADER:
        return
    kind, payload = data[0], data[FRAME_HEADER:]
    if kind == IMAGE:
        yield 'fuzz/devices/corpus/preview', payload
        if payload.startswith(b'\xff\xd8'):
            yield 'fuzz/devices/corpus/jpeg', payload
    elif kind == PREVIEW_FRAME:
        yield 'fuzz/devices/corpus/preview', payload
        if payload[8:].startswith(b'\xff\xd8'):
            yield 'fuzz/devices/corpus/jpeg', payload[8:]
    elif kind == REMEMBER:
        yield 'fuzz/devices/corpus/pairing', payload

# The seeds a kept file gives: (corpus folder, bytes) pairs.
def seeds_of(path):
    name = os.path.basename(path)
    sample = os.path.basename(os.path.dirname(path))
    data = open(path, 'rb').read()
    if os.path.basename(os.path.dirname(os.path.dirname(path))) == 'glimmet-samples':
        if sample == 'frame':
            yield from frame_seeds(data)
        elif sample in ('keychain', 'invitation'):
            yield 'fuzz/devices/corpus/pairing', data
        elif sample == 'uri-list':
            yield 'fuzz/studio/corpus/drop', data
        return
    extension = os.path.splitext(name)[1].lower()
    if name == 'Shelf.json':
        yield 'fuzz/store/corpus/manifest', data
    elif name == 'Defaults.json':
        # A chord is stored in the same file; the dictionary holds its key.
        yield 'fuzz/store/corpus/defaults', data
        yield 'fuzz/studio/corpus/chord', data
    elif extension == '.json':
        value = load(path)
        if isinstance(value, dict) and 'marks' in value:
            yield 'fuzz/store/corpus/timeline', data
    elif extension in ('.mp4', '.mov', '.m4a'):
        yield 'fuzz/media/corpus/movie_index', data
        yield 'fuzz/media/corpus/movie', data
    elif extension == '.wav':
        yield 'fuzz/media/corpus/wav', data
    elif extension in ('.png', '.jpg', '.jpeg', '.bmp', '.gif'):
        yield 'fuzz/devices/corpus/preview', data
        yield 'fuzz/store/corpus/still', data
        if data.startswith(b'\xff\xd8'):
            yield 'fuzz/devices/corpus/jpeg', data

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
# The device tool never runs in the tests; the outputs its stand-in prints are recorded files.
for name in sorted(os.listdir('tests/support/devicectl')):
    if name.endswith('.json'):
        data = open(os.path.join('tests/support/devicectl', name), 'rb').read()
        found.setdefault('fuzz/devices/corpus/device_tool', {}).setdefault(shape(data), []).append(data)
for folder, _, files in os.walk(root):
    for name in files:
        path = os.path.join(folder, name)
        if os.path.islink(path) or not os.path.isfile(path):
            continue
        for kind, data in seeds_of(path):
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
