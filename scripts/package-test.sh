#!/usr/bin/env bash
# Makes the Debian package, checks its control fields, installs it with apt on this machine,
# prints the sample document through the installed /usr/bin/vellox onto "Print to PDF" (without
# a display: the program starts its own Xvfb), removes and purges the package again, and checks
# that the machine is left as it was found: the same packages, nothing left in /usr/bin, /etc or
# /var/lib. The system user "vellox" the package created stays, as Debian packages leave theirs.
# Needs root (apt) and a built tree (scripts/build.sh).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VELLOX_BUILD_DIR:-$top/build}
export DEBIAN_FRONTEND=noninteractive
apt=(apt-get -y -q -o DPkg::Lock::Timeout=600)

# The packages dpkg knows as installed or with configuration left behind.
package_list() {
  dpkg-query -W -f='${db:Status-Status} ${Package}:${Architecture}\n' | awk '$1 != "not-installed" {print $2}' | sort
}

passed=0
failed=0
ok() { echo "package-test: ok: $*"; passed=$((passed + 1)); }
fail() { echo "package-test: FAIL: $*" >&2; failed=$((failed + 1)); }
has_vellox_user() { getent passwd vellox >/dev/null; }
expect() { local what=$1; shift; if "$@"; then ok "$what"; else fail "$what"; fi; }

[ "$(id -u)" -eq 0 ] || { echo "package-test: must run as root (apt-get install)" >&2; exit 1; }
if package_list | grep -q '^vellox:'; then
  echo "package-test: a vellox package is installed already; remove it first" >&2
  exit 1
fi

work=$(mktemp -d /tmp/vellox-package-test.XXXXXX)
packages_before=$work/packages-before
package_list >"$packages_before"
etc_before=$([ -e /etc/vellox ] && echo yes || echo no)
state_before=$([ -e /var/lib/vellox ] && echo yes || echo no)

installed=no
cleanup() {
  # Whatever happened, the package and what it brought go again.
  if [ "$installed" = yes ]; then
    package_list >"$work/packages-now"
    mapfile -t added < <(comm -13 "$packages_before" "$work/packages-now")
    if [ ${#added[@]} -gt 0 ]; then
      "${apt[@]}" purge "${added[@]}" >"$work/purge.log" 2>&1 || cat "$work/purge.log" >&2
    fi
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# The package and its control fields.
mkdir "$work/deb"
(cd "$build" && cpack -G DEB -B "$work/deb" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; exit 1; }
deb=$(ls "$work"/deb/vellox_*.deb)
expect "control fields ($(basename "$deb"))" "$top/scripts/check-deb" "$deb"

# Installed with apt, as a user would.
installed=yes
if (cd "$work/deb" && "${apt[@]}" install ./"$(basename "$deb")") >"$work/install.log" 2>&1; then
  ok "apt-get install ./$(basename "$deb")"
else
  cat "$work/install.log" >&2
  fail "apt-get install ./$(basename "$deb")"
  exit 1
fi
expect "/usr/bin/vellox installed" test -x /usr/bin/vellox
expect "system user vellox created" has_vellox_user
expect "/etc/vellox there for the administrator" test -d /etc/vellox
expect "help book in /usr/share/vellox/help" test -f /usr/share/vellox/help/vellox.hhp
expect "launcher in /usr/share/applications" test -f /usr/share/applications/vellox.desktop

# The sample document through the installed program, as the service's user, without a display.
run=$work/run
mkdir -p "$run/home" "$run/tmp" "$run/pdf"
cp "$top/tests/fixtures/sample/sample.html" "$run/sample.html"
printf '[PdfOutputDir]\r\n%s\r\n\r\n[JobTimeout]\r\n60\r\n\r\n' "$run/pdf" >"$run/office.ini"
chown -R vellox: "$run"
chmod 755 "$work"
status=0
(cd "$run" && runuser -u vellox -- env -i PATH=/usr/bin:/bin HOME="$run/home" TMPDIR="$run/tmp" \
  LANG=C.UTF-8 /usr/bin/vellox "$run/sample.html" "$run/office.ini" "/P:Print to PDF") \
  >"$work/print.out" 2>"$work/print.err" || status=$?
[ "$status" -eq 0 ] || cat "$work/print.out" "$work/print.err" >&2
expect "installed vellox printed the sample (exit $status)" test "$status" -eq 0
pdf=$(ls "$run"/pdf/*.pdf 2>/dev/null | head -1 || true)
expect "a PDF was written" test -n "$pdf"
if [ -n "$pdf" ]; then
  expect "the PDF holds the sample's text" grep -q "Invoice 2026-0042" <(pdftotext "$pdf" -)
fi
expect "nothing written beside /usr/bin/vellox" test ! -e /usr/bin/errorlog.txt -a ! -e /usr/bin/vellox.ini

# Removed: the program goes, the administrator's folder and the system user stay.
if "${apt[@]}" remove vellox >"$work/remove.log" 2>&1; then ok "apt-get remove vellox"; else cat "$work/remove.log" >&2; fail "apt-get remove vellox"; fi
expect "/usr/bin/vellox removed" test ! -e /usr/bin/vellox
expect "/usr/share/vellox removed" test ! -e /usr/share/vellox
expect "/etc/vellox kept on remove" test -d /etc/vellox
expect "system user vellox kept on remove" has_vellox_user

# Purged, with everything the install brought along: the machine as it was.
same_packages() {
  package_list >"$work/packages-after"
  cmp -s "$packages_before" "$work/packages-after"
}
package_list >"$work/packages-now"
mapfile -t added < <(comm -13 "$packages_before" "$work/packages-now")
rc=0
"${apt[@]}" purge vellox "${added[@]}" >"$work/purge.log" 2>&1 || rc=$?
[ "$rc" -eq 0 ] || cat "$work/purge.log" >&2
installed=no
expect "apt-get purge vellox ${added[*]}" test "$rc" -eq 0
expect "the same packages as before" same_packages
[ "$etc_before" = yes ] || expect "/etc/vellox gone after purge" test ! -e /etc/vellox
[ "$state_before" = yes ] || expect "/var/lib/vellox gone after purge" test ! -e /var/lib/vellox

echo "package-test: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
