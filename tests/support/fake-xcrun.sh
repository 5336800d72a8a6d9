#!/bin/sh
# Stands in for "xcrun devicectl" in tests. It checks that it was called with one of the known command
# lines and answers from recorded output, as the test asks through the environment:
#   FAKE_XCRUN_LOG         file that gets one line per call: the arguments, separated by "|"
#   FAKE_XCRUN_LIST        answer to the device list        } json:NAME prints devicectl/NAME.json,
#   FAKE_XCRUN_LOCK        answer to the lock state         } fail:STATUS exits with that status,
#   FAKE_XCRUN_SCREENSHOT  answer to the screenshot         } hang never ends, flood prints 20 MB,
#                                                            } floodError prints 20 MB to stderr and exits 1,
#                                                            } write writes a PNG to the destination,
#                                                            } say exits 0 after printing only
#   FAKE_XCRUN_LAUNCH_OK   the one bundle id whose launch succeeds (others fail with status 1)
#   FAKE_XCRUN_STDOUT, FAKE_XCRUN_STDERR  text printed before a fail or say answer
#   FAKE_XCRUN_DELAY       seconds to wait before answering
here=$(cd "$(dirname "$0")" && pwd)

if [ -n "$FAKE_XCRUN_LOG" ]; then
    line=""
    for arg in "$@"; do line="$line${line:+|}$arg"; done
    printf '%s\n' "$line" >>"$FAKE_XCRUN_LOG"
fi

unexpected() {
    echo "fake xcrun: unexpected arguments: $*" >&2
    exit 64
}

answer() {
    [ -n "$FAKE_XCRUN_DELAY" ] && sleep "$FAKE_XCRUN_DELAY"
    case "$1" in
        json:*) cat "$here/devicectl/${1#json:}.json"; exit 0 ;;
        fail:*)
            printf '%s' "$FAKE_XCRUN_STDOUT"
            printf '%s' "$FAKE_XCRUN_STDERR" >&2
            exit "${1#fail:}" ;;
        say)
            printf '%s' "$FAKE_XCRUN_STDOUT"
            printf '%s' "$FAKE_XCRUN_STDERR" >&2
            exit 0 ;;
        hang) exec sleep 600 ;;
        flood) head -c 20000000 /dev/zero | tr '\0' '{'; exit 0 ;;
        floodError) head -c 20000000 /dev/zero | tr '\0' 'e' >&2; exit 1 ;;
        write)
            printf '\211PNG\r\n\032\n' >"$2"
            exit 0 ;;
        *) echo "fake xcrun: no answer set" >&2; exit 65 ;;
    esac
}

[ "$1" = devicectl ] || unexpected "$@"

if [ $# -eq 7 ] && [ "$2|$3|$4|$5|$6|$7" = "list|devices|--timeout|5|--json-output|-" ]; then
    answer "$FAKE_XCRUN_LIST"
fi
if [ $# -eq 10 ] && [ "$2|$3|$4|$5" = "device|info|lockState|--device" ] && [ -n "$6" ] &&
    [ "$7|$8|$9|${10}" = "--timeout|5|--json-output|-" ]; then
    answer "$FAKE_XCRUN_LOCK"
fi
if [ $# -eq 8 ] && [ "$2|$3|$4|$5" = "device|capture|screenshot|--device" ] && [ -n "$6" ] &&
    [ "$7" = "--destination" ] && [ -n "$8" ]; then
    answer "$FAKE_XCRUN_SCREENSHOT" "$8"
fi
if [ $# -eq 7 ] && [ "$2|$3|$4|$5" = "device|process|launch|--device" ] && [ -n "$6" ]; then
    [ -n "$FAKE_XCRUN_DELAY" ] && sleep "$FAKE_XCRUN_DELAY"
    if [ "$7" = "$FAKE_XCRUN_LAUNCH_OK" ]; then exit 0; fi
    echo "The application “$7” could not be launched." >&2
    exit 1
fi
unexpected "$@"
