#!/usr/bin/env bash
# with-keyring.sh COMMAND [ARGS...]: runs COMMAND on a private D-Bus session bus with its own unlocked
# gnome-keyring (Secret Service) in a throw-away home, then stops the daemon. Needs no standard input.
set -euo pipefail

if [ -z "${GLIMMET_KEYRING_BUS:-}" ]; then
    exec env GLIMMET_KEYRING_BUS=1 dbus-run-session -- "$0" "$@" </dev/null
fi

home=$(mktemp -d)
keyring_pid=
cleanup() {
    if [ -n "$keyring_pid" ]; then
        kill "$keyring_pid" 2>/dev/null || true
        wait "$keyring_pid" 2>/dev/null || true
    fi
    rm -rf "$home"
}
trap cleanup EXIT

export HOME="$home" XDG_DATA_HOME="$home/share" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset XDG_CURRENT_DESKTOP

# --unlock creates the login keyring with this password and unlocks it, reading it from stdin.
printf 'glimmet-test' | gnome-keyring-daemon --foreground --unlock --components=secrets >"$home/keyring.log" 2>&1 &
keyring_pid=$!

# A deadline, not a count of tries: a loaded machine starts the daemon many times slower.
owned=no
deadline=$((SECONDS + 60))
while [ "$SECONDS" -lt "$deadline" ]; do
    if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q true; then
        owned=yes
        break
    fi
    kill -0 "$keyring_pid" 2>/dev/null || break
    sleep 0.1
done
if [ "$owned" != yes ]; then
    echo "with-keyring.sh: gnome-keyring-daemon did not start" >&2
    cat "$home/keyring.log" >&2
    exit 1
fi

status=0
"$@" || status=$?
exit $status
