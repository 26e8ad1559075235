#!/usr/bin/env bash
# Checks the hot-folder service unit: systemd's own parser must accept it without a word of
# complaint, and the settings the service relies on must be there as written.
#   verify_unit.sh UNIT_FILE VELLOX_BINARY
set -u
unit=$1
binary=$2
fail=0

expect() {
    if ! grep -qxF -- "$1" "$unit"; then
        echo "missing line: $1"
        fail=1
    fi
}
expect 'User=vellox'
expect 'StateDirectory=vellox'
expect 'Environment=XDG_STATE_HOME=%S'
expect 'NoNewPrivileges=yes'
expect 'ProtectSystem=strict'
expect 'ProtectHome=yes'
expect 'PrivateTmp=yes'
expect 'Restart=on-failure'
expect 'RestartPreventExitStatus=19 20 21 31'
expect 'ExecStart=/usr/bin/vellox --monitor /etc/vellox/%i.ini'

if ! command -v systemd-analyze >/dev/null 2>&1; then
    echo "systemd-analyze is not installed (Debian package systemd): parser check skipped"
    [ "$fail" = 0 ] && exit 77
    exit 1
fi

# systemd-analyze checks that ExecStart names an executable: verify a copy that runs the vellox
# just built instead of the installed one.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sed "s|^ExecStart=/usr/bin/vellox |ExecStart=$binary |" "$unit" > "$work/vellox-monitor@.service"
out=$(systemd-analyze verify --man=no "$work/vellox-monitor@.service" 2>&1)
rc=$?
if [ $rc -ne 0 ] || [ -n "$out" ]; then
    echo "systemd-analyze verify (status $rc):"
    echo "$out"
    fail=1
fi
exit $fail
