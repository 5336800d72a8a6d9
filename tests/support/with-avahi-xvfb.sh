#!/usr/bin/env bash
# with-avahi-xvfb.sh PROGRAM [ARGS...]: runs PROGRAM on a private X server (with-xvfb.sh) inside the
# private network namespace and avahi-daemon of with-avahi.sh; skipped where that cannot run.
set -euo pipefail
here=$(dirname "$0")
exec "$here/with-avahi.sh" "$here/with-xvfb.sh" "$@"
