#!/bin/sh
# Runs a command on a virtual X display of its own and stops the display afterwards. The server
# takes a display number no other server holds, and connections only from its local socket with
# the cookie handed to the command, which sees no other display. The command's status is the
# script's.
#   private-display.sh [--screen WIDTHxHEIGHTxDEPTH] command [arguments...]
set -e
screen=1920x1200x24
if [ "$1" = "--screen" ]; then
    screen=$2
    shift 2
fi
work="$(mktemp -d "${TMPDIR:-/tmp}/private-display.XXXXXX")"
server=""
cleanup() {
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null || :
        wait "$server" 2>/dev/null || :
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

cookie="$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"
export XAUTHORITY="$work/auth"
: >"$XAUTHORITY"
# Numbers from 100 on, away from the ones desktops and xvfb-run take; a number another server holds
# makes Xvfb stop at once, and the next is tried.
number=$((100 + $$ % 400))
last=$((number + 100))
while :; do
    xauth -q -f "$XAUTHORITY" add ":$number" MIT-MAGIC-COOKIE-1 "$cookie"
    rm -f "$work/ready"
    Xvfb ":$number" -displayfd 3 -nolisten tcp -auth "$XAUTHORITY" -screen 0 "$screen" 3>"$work/ready" \
        >"$work/server.log" 2>&1 &
    server=$!
    tries=0
    while [ ! -s "$work/ready" ] && kill -0 "$server" 2>/dev/null && [ "$tries" -lt 300 ]; do
        tries=$((tries + 1))
        sleep 0.1
    done
    [ ! -s "$work/ready" ] || break
    kill "$server" 2>/dev/null || :
    wait "$server" 2>/dev/null || :
    server=""
    if [ "$number" -ge "$last" ] || ! grep -q "already active\|Cannot establish any listening sockets" "$work/server.log"; then
        echo "private-display: Xvfb did not start:" >&2
        cat "$work/server.log" >&2
        exit 1
    fi
    number=$((number + 1))
done
export DISPLAY=":$number"
export TORMIVEX2_PRIVATE_DISPLAY="$DISPLAY"
unset WAYLAND_DISPLAY
status=0
"$@" || status=$?
exit $status
