#!/usr/bin/env bash
# with-system-bus.sh COMMAND [ARGS...]: runs COMMAND with a private D-Bus daemon standing in for the
# system bus, so a test can play a system service (such as logind) without touching the real one.
set -euo pipefail

if [ -z "${GLIMMET_PRIVATE_SYSTEM_BUS:-}" ]; then
    exec env GLIMMET_PRIVATE_SYSTEM_BUS=1 dbus-run-session -- "$0" "$@" </dev/null
fi

export DBUS_SYSTEM_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS"
status=0
"$@" || status=$?
exit $status
