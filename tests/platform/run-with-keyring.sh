#!/bin/sh
# Runs a test program inside a private D-Bus session with an unlocked gnome-keyring daemon
# (secrets component only, empty login password). The daemon gets its own HOME and XDG folders
# in a scratch folder, so no keyring of the user's is touched; the daemon is stopped and the
# scratch folder removed when the program ends. The program's exit status is the script's.
set -eu

if [ $# -lt 1 ]; then
    echo "usage: $0 <test program> [arguments...]" >&2
    exit 2
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/dorvane-keyring-XXXXXX")
trap 'rm -rf "$scratch"' EXIT INT TERM

mkdir -p "$scratch/home" "$scratch/config" "$scratch/data" "$scratch/cache"
mkdir -m 0700 "$scratch/runtime"

export HOME="$scratch/home"
export XDG_CONFIG_HOME="$scratch/config"
export XDG_DATA_HOME="$scratch/data"
export XDG_CACHE_HOME="$scratch/cache"
export XDG_RUNTIME_DIR="$scratch/runtime"
unset GNOME_KEYRING_CONTROL SSH_AUTH_SOCK DBUS_SESSION_BUS_ADDRESS

status=0
dbus-run-session -- sh -c '
    scratch=$1
    shift

    printf "\n" | gnome-keyring-daemon --foreground --unlock --components=secrets > "$scratch/keyring.log" 2>&1 &
    daemon=$!

    stop_daemon() {
        kill "$daemon" 2> /dev/null || true
        wait "$daemon" 2> /dev/null || true
    }

    # Wait until the daemon owns the Secret Service name (asking does not start anything).
    tries=0
    until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
              org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2> /dev/null | grep -q "boolean true"; do
        tries=$((tries + 1))

        if [ "$tries" -gt 400 ] || ! kill -0 "$daemon" 2> /dev/null; then
            echo "gnome-keyring-daemon did not come up:" >&2
            cat "$scratch/keyring.log" >&2
            stop_daemon
            exit 1
        fi

        sleep 0.05
    done

    result=0
    "$@" || result=$?

    # The daemon would also leave when the bus goes; stop it and wait for it to be gone.
    stop_daemon
    exit "$result"
' sh "$scratch" "$@" || status=$?

exit "$status"
