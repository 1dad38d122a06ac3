#!/bin/sh
# Runs a Windows program under wine64 in a fresh Wine prefix <folder>/<name>, so that every run
# starts with empty user folders. The prefixes are copies (binaries hard-linked) of a template
# made once, without any dialog. By default the template has Wine's null graphics driver: without
# it Wine refuses to create windows when there is no X display, JUCE's hidden message window is
# then missing, and a message posted from another thread lands in that thread's own queue, so that
# the program's message loop (and with it the command line's exit) never wakes. With
# TORMIVEX2_WINE_GRAPHICS=x11 the template keeps Wine's X11 driver, for a run on the display in
# DISPLAY (one of the run's own: scripts/private-display.sh).
#   wine-run.sh <folder> <name> <program.exe> [arguments...]
set -e
mkdir -p "$1"
folder="$(cd "$1" && pwd)"
name="$2"
shift 2
wine=/usr/lib/wine/wine64
server=/usr/lib/wine/wineserver
export WINEDEBUG="${WINEDEBUG:--all}"
# Wine names files in the Unix locale's character set: without a UTF-8 locale (none set, C, or a
# Latin-1 one) a file name outside ASCII cannot be made. Debian's libc always has C.UTF-8.
export LC_ALL=C.UTF-8
graphics="${TORMIVEX2_WINE_GRAPHICS:-null}"
case "$graphics" in
null) template="$folder/template" ;;
x11)
    template="$folder/template-x11"
    if [ -z "$DISPLAY" ]; then
        echo "wine-run.sh: the X11 graphics driver needs a display in DISPLAY" >&2
        exit 1
    fi
    ;;
*)
    echo "wine-run.sh: unknown graphics driver $graphics (null or x11)" >&2
    exit 1
    ;;
esac
recipe="$graphics graphics driver, no crash dialog, C.UTF-8"

(
    flock 9
    if [ "$(cat "$template/.ready" 2>/dev/null)" != "$recipe" ]; then
        rm -rf "$template"
        # No Mono or Gecko installer dialogs.
        WINEPREFIX="$template" WINEDLLOVERRIDES="mscoree,mshtml=" "$wine" wineboot -i >/dev/null 2>&1
        if [ "$graphics" = null ]; then
            WINEPREFIX="$template" "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f \
                >/dev/null 2>&1
        fi
        # A crash prints its backtrace and ends the program instead of waiting on a dialog.
        WINEPREFIX="$template" "$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD \
            /d 0 /f >/dev/null 2>&1
        WINEPREFIX="$template" "$server" -w
        echo "$recipe" > "$template/.ready"
    fi
) 9>"$folder/template.lock"

prefix="$folder/$name"
rm -rf "$prefix"
cp -al "$template" "$prefix"
# Everything but the binaries is copied, so that nothing the run writes reaches the template.
(cd "$template" && find . -type f ! -name '*.dll' ! -name '*.exe' ! -name '*.drv' ! -name '*.sys' \
    ! -name '*.nls' ! -name '*.ocx' ! -name '*.acm' ! -name '*.cpl' ! -name '*.tlb' ! -name '*.ds') |
    while IFS= read -r file; do cp --remove-destination "$template/$file" "$prefix/$file"; done

export WINEPREFIX="$prefix"
status=0
"$wine" "$@" || status=$?
"$server" -w
exit $status
