#!/usr/bin/env bash
# with-xvfb-wm.sh COMMAND [ARGS...]: a private X server and D-Bus session with a window manager on it.
here=$(dirname "$0")
exec "$here/with-xvfb.sh" "$here/with-window-manager.sh" "$@"
