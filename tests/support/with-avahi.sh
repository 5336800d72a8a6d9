#!/usr/bin/env bash
# with-avahi.sh PROGRAM [ARGS...]: runs PROGRAM beside a private D-Bus system bus and an avahi-daemon
# that uses the loopback interface only, then stops both by their process ids.
# Everything runs in a network namespace of its own, so the daemon's loopback is not shared with a
# system avahi-daemon or another run of this script (two daemons on one loopback fight over its
# address records). The daemon also gets a mount namespace with a private /run for its pid file and
# socket; the bus lives in a temporary folder.
set -euo pipefail
. "$(dirname "$0")/stop-pids.sh"

if [ $# -lt 1 ]; then
    echo "usage: with-avahi.sh PROGRAM [ARGS...]" >&2
    exit 2
fi

# avahi-daemon hands its runtime folder to the avahi user, which only real root can do. Exit code 77
# tells CTest the test was skipped.
if [ "$(id -u)" -ne 0 ]; then
    echo "with-avahi.sh: needs root to run a private avahi-daemon; skipped" >&2
    exit 77
fi

if [ -z "${GLIMMET_AVAHI_NETNS:-}" ]; then
    if unshare --net true 2>/dev/null; then
        export GLIMMET_AVAHI_NETNS=1
        exec unshare --net -- "$0" "$@"
    fi
    echo "with-avahi.sh: no network namespace here; sharing the loopback interface" >&2
else
    # Inside: the namespace is ours alone, and a nested run makes its own again.
    unset GLIMMET_AVAHI_NETNS
    ip link set lo up
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/glimmet-avahi.XXXXXX")
dbus_pid=""
avahi_pid=""

stop() {
    stop_pids $avahi_pid $dbus_pid
    rm -rf "$work"
}
trap stop EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

cat >"$work/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$work/system_bus_socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="org.freedesktop.Avahi"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
CONF

cat >"$work/avahi-daemon.conf" <<CONF
[server]
host-name=glimmet-test-$$
use-ipv4=yes
use-ipv6=yes
allow-interfaces=lo
enable-dbus=yes
ratelimit-interval-usec=1000000
ratelimit-burst=1000
[wide-area]
enable-wide-area=no
[publish]
publish-hinfo=no
publish-workstation=no
[reflector]
enable-reflector=no
[rlimits]
CONF

dbus-daemon --config-file="$work/bus.conf" --nofork --nopidfile --print-address=3 3>"$work/bus.address" \
    </dev/null >"$work/dbus.log" 2>&1 &
dbus_pid=$!
# Deadlines, not counts of tries: a loaded machine starts daemons many times slower than an idle one.
deadline=$((SECONDS + 60))
while [ "$SECONDS" -lt "$deadline" ]; do [ -s "$work/bus.address" ] && break; sleep 0.05; done
if [ ! -s "$work/bus.address" ]; then
    echo "with-avahi.sh: dbus-daemon did not start" >&2
    cat "$work/dbus.log" >&2
    exit 1
fi
DBUS_SYSTEM_BUS_ADDRESS=$(head -n 1 "$work/bus.address")
export DBUS_SYSTEM_BUS_ADDRESS

# A private /run for the daemon alone.
unshare --mount --propagation private sh -c 'mount -t tmpfs -o mode=0755 tmpfs /run && exec avahi-daemon -f "$1" --no-drop-root --no-chroot --no-rlimits' \
    sh "$work/avahi-daemon.conf" </dev/null >"$work/avahi.log" 2>&1 &
avahi_pid=$!

# Running means the daemon owns its bus name and has finished its start-up (server state 2).
ready=""
deadline=$((SECONDS + 90))
while [ "$SECONDS" -lt "$deadline" ]; do
    if ! kill -0 "$avahi_pid" 2>/dev/null; then break; fi
    if dbus-send --system --print-reply --dest=org.freedesktop.Avahi / org.freedesktop.Avahi.Server.GetState \
        2>/dev/null | grep -q 'int32 2'; then
        ready=yes
        break
    fi
    sleep 0.05
done
if [ -z "$ready" ]; then
    echo "with-avahi.sh: avahi-daemon did not start" >&2
    cat "$work/avahi.log" >&2
    exit 1
fi

export AVAHI_COMPAT_NOWARN=1
status=0
"$@" </dev/null || status=$?
exit "$status"
