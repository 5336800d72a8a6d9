#!/usr/bin/env bash
# Sets up what is missing, builds, and starts Glimmet.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh app
exec build-app/src/app/glimmet "$@"
