#!/usr/bin/env bash
# with-pulse.sh PROGRAM [ARGS...]: runs PROGRAM beside a private user-mode PulseAudio server whose
# default sink is a null sink ("speakers") and whose default source is a pipe fed by ffmpeg with a
# 1000 Hz sine in real time (a microphone that always hears the same tone), then stops both by their
# process ids. The server lives in a runtime folder of its own and PULSE_SERVER names its socket, so
# another user's or another run's server is never touched.
# PROGRAM sees GLIMMET_PULSE_PID (the server, for tests that kill it), GLIMMET_PULSE_MONITOR (the null
# sink's monitor source, for parec), GLIMMET_PULSE_GUARDED and GLIMMET_PULSE_WRONG_COOKIE (a server
# address that refuses that cookie, for PULSE_SERVER and PULSE_COOKIE) and GLIMMET_PULSE_WORK (the
# private folder).
set -euo pipefail
. "$(dirname "$0")/stop-pids.sh"

if [ $# -lt 1 ]; then
    echo "usage: with-pulse.sh PROGRAM [ARGS...]" >&2
    exit 2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/glimmet-pulse.XXXXXX")
pulse_pid=""
feed_pid=""
drain_pid=""

stop() {
    stop_pids $drain_pid $feed_pid $pulse_pid
    rm -rf "$work"
}
trap stop EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# Everything the server and its clients keep (cookie, state, runtime files) stays in the folder.
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/home/config"
export XDG_STATE_HOME="$work/home/state" XDG_CACHE_HOME="$work/home/cache"
export PULSE_RUNTIME_PATH="$work/run/pulse" PULSE_STATE_PATH="$work/home/state/pulse"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_STATE_HOME" "$XDG_CACHE_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset PULSE_SINK PULSE_SOURCE PULSE_COOKIE

# Clients never start a server of their own, even when PULSE_SERVER names a missing socket.
printf 'autospawn = no\n' >"$work/client.conf"
export PULSE_CLIENTCONFIG="$work/client.conf"

socket="$work/native"
cat >"$work/server.pa" <<PA
load-module module-native-protocol-unix socket=$socket auth-anonymous=1
load-module module-null-sink sink_name=speakers rate=48000 channels=2
load-module module-pipe-source source_name=microphone file=$work/microphone format=s16le rate=48000 channels=1
set-default-sink speakers
set-default-source microphone
PA

# No session bus: a server that found none would try to start one through X11.
env -u DISPLAY DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" \
    pulseaudio -n -F "$work/server.pa" --daemonize=no --exit-idle-time=-1 --use-pid-file=no --system=no \
        --realtime=no --high-priority=no --log-target=stderr </dev/null >"$work/pulse.log" 2>&1 &
pulse_pid=$!

export PULSE_SERVER="unix:$socket"
# A deadline, not a count of tries: a loaded machine starts the server many times slower.
ready=""
deadline=$((SECONDS + 60))
while [ "$SECONDS" -lt "$deadline" ]; do
    if ! kill -0 "$pulse_pid" 2>/dev/null; then break; fi
    if [ -p "$work/microphone" ] && pactl info >/dev/null 2>&1; then
        ready=yes
        break
    fi
    sleep 0.05
done
if [ -z "$ready" ]; then
    echo "with-pulse.sh: pulseaudio did not start" >&2
    cat "$work/pulse.log" >&2
    exit 1
fi

# The same server on a loopback port that asks for its cookie, and a cookie it will refuse: a client
# turned away. Ports are tried at random; another run may hold one.
head -c 256 /dev/urandom >"$work/wrong-cookie"
guarded=""
for _ in $(seq 10); do
    port=$((20000 + RANDOM % 30000))
    if pactl load-module module-native-protocol-tcp listen=127.0.0.1 port="$port" auth-anonymous=0 \
        >/dev/null 2>&1; then
        guarded="tcp:127.0.0.1:$port"
        break
    fi
done

# -re keeps the tone at the speed of a real microphone.
ffmpeg -nostdin -hide_banner -loglevel error -re -f lavfi -i sine=frequency=1000:sample_rate=48000 \
    -f s16le -ac 1 -y "$work/microphone" </dev/null >"$work/ffmpeg.log" 2>&1 &
feed_pid=$!
# A source nobody records from lets the tone pile up, and the next recording would get seconds of it at
# once; a steady listener keeps it flowing in real time.
parec --device=microphone --format=s16le --rate=48000 --channels=1 --latency-msec=20 </dev/null >/dev/null 2>&1 &
drain_pid=$!

export GLIMMET_PULSE_PID="$pulse_pid" GLIMMET_PULSE_MONITOR="speakers.monitor" GLIMMET_PULSE_WORK="$work"
export GLIMMET_PULSE_GUARDED="$guarded" GLIMMET_PULSE_WRONG_COOKIE="$work/wrong-cookie"
status=0
"$@" </dev/null || status=$?
exit "$status"
