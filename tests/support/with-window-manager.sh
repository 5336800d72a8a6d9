#!/usr/bin/env bash
# with-window-manager.sh COMMAND [ARGS...]: runs COMMAND with a window manager (openbox) on the current
# X display, so activation goes through _NET_ACTIVE_WINDOW as on a desktop; stops it by its process id.
set -euo pipefail

config=$(mktemp)
wm=""
cleanup() {
    if [ -n "$wm" ]; then
        kill "$wm" 2>/dev/null || true
        wait "$wm" 2>/dev/null || true
    fi
    rm -f "$config"
}
trap cleanup EXIT

# An empty configuration: openbox's defaults, no user files, no autostart.
printf '<openbox_config xmlns="http://openbox.org/3.4/rc"/>\n' >"$config"
openbox --sm-disable --config-file "$config" </dev/null >/dev/null 2>&1 &
wm=$!

# A deadline, not a count of tries: a loaded machine starts openbox many times slower.
deadline=$((SECONDS + 60))
while [ "$SECONDS" -lt "$deadline" ]; do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    if ! kill -0 "$wm" 2>/dev/null; then
        echo "with-window-manager: openbox did not start" >&2
        exit 1
    fi
    sleep 0.1
done
if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then
    echo "with-window-manager: openbox did not take the screen in time" >&2
    exit 1
fi

status=0
"$@" </dev/null || status=$?
exit "$status"
