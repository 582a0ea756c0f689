#!/usr/bin/env bash
# Builds the Debian package and checks it as a user would meet it: lintian,
# the desktop entry and the AppStream metadata validated, installed with
# dpkg -i, the installed player run headless by a freshly made unprivileged
# user, and removed with dpkg --purge leaving nothing behind in the system
# folders. Needs root (or sudo). Uses build/default when it is already
# configured, else builds the package's own release build.
set -euo pipefail
cd "$(dirname "$0")/.."

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
fail() { echo "check-package: $*" >&2; exit 1; }

scripts/setup.sh --package
if [[ -f build/default/CMakeCache.txt ]]; then
  deb=$(scripts/package.sh build/default | tail -n 1)
else
  deb=$(scripts/package.sh | tail -n 1)
fi
[[ -f "$deb" ]] || fail "no package was built"
version=$(dpkg-deb -f "$deb" Version)
echo "== $deb"

work=$(mktemp -d /tmp/vyr-check-package.XXXXXX)
chmod 755 "$work"  # the test user reaches its home inside
user=vyrcheck$$
cleanup() {
  $SUDO dpkg --purge vyr-player >/dev/null 2>&1 || true
  $SUDO userdel -r "$user" >/dev/null 2>&1 || true
  $SUDO rm -rf "$work"
}
trap cleanup EXIT

echo "== lintian"
lintian_status=0
lintian --fail-on error --info "$deb" >"$work/lintian.txt" 2>&1 || lintian_status=$?
grep -v '^running with root privileges' "$work/lintian.txt" || true
((lintian_status == 0)) || fail "lintian reports errors"

echo "== desktop entry and AppStream metadata"
dpkg-deb -x "$deb" "$work/unpacked"
desktop-file-validate "$work/unpacked/usr/share/applications/vyr-player.desktop"
appstreamcli validate --no-net "$work/unpacked/usr/share/metainfo/org.vyrplayer.VyrPlayer.metainfo.xml"

# What the system folders hold before: the package must leave them so. The
# indexes that the desktop, icon and MIME triggers rebuild may appear on a
# machine that had none; they belong to those tools, not to the package.
system_files() {
  find /usr /etc /opt /var/lib/dpkg/info -xdev \( -type f -o -type l -o -type d \) 2>/dev/null |
    grep -v -E '/__pycache__(/|$)|\.pyc$|/mimeinfo\.cache$|/icon-theme\.cache$' | sort
}
$SUDO useradd --create-home --home-dir "$work/home" --shell /bin/sh "$user"
system_files >"$work/before.txt"

echo "== dpkg -i"
$SUDO dpkg -i "$deb"
for f in /usr/bin/vyr-player /usr/bin/vyr-ilda /usr/share/vyr-player/default_font.ild \
         /usr/share/vyr-player/demo/demo.cts /usr/share/applications/vyr-player.desktop \
         /usr/share/icons/hicolor/scalable/apps/vyr-player.svg /usr/share/icons/hicolor/48x48/apps/vyr-player.png \
         /usr/share/metainfo/org.vyrplayer.VyrPlayer.metainfo.xml /usr/share/mime/packages/vyr-player.xml \
         /usr/share/man/man1/vyr-player.1.gz /usr/share/man/man1/vyr-ilda.1.gz /usr/share/doc/vyr-player/copyright; do
  [[ -e "$f" ]] || fail "$f is not installed"
done
[[ -f /usr/share/mime/application/x-ilda.xml ]] || fail "the MIME type application/x-ilda is not registered"

echo "== the installed player, run by $user"
as_user() {
  $SUDO runuser -u "$user" -- env -i HOME="$work/home" PATH=/usr/bin:/bin VYR_MIDI_API=none "$@"
}
as_user vyr-player --help >"$work/help.txt" || fail "vyr-player --help failed"
grep -q -- '--headless' "$work/help.txt" || fail "vyr-player --help does not list --headless"
[[ "$(as_user vyr-player --version)" == "vyr-player $version" ]] || fail "vyr-player --version is not $version"
as_user vyr-ilda --help >/dev/null || fail "vyr-ilda --help failed"
[[ "$(as_user vyr-ilda --version)" == "vyr-ilda $version" ]] || fail "vyr-ilda --version is not $version"
status=0
as_user vyr-player --frobnicate 2>/dev/null || status=$?
[[ $status -eq 2 ]] || fail "an unknown option ended with status $status, not 2"

as_user sh -c 'cd && vyr-player --headless --ticks 10 --snapshot shot.png /usr/share/vyr-player/demo/demo.txt' ||
  fail "the headless run failed"
home="$work/home"
[[ -s "$home/shot.png" ]] || fail "no snapshot"
[[ -f "$home/.config/vyr-player/VYR_Player.ini" ]] || fail "no configuration in ~/.config/vyr-player"
log="$home/.local/state/vyr-player/VYR_Player_log.txt"
[[ -f "$log" ]] || fail "no log in ~/.local/state/vyr-player"
! grep -q 'Unable to successfully read in font file' "$log" || fail "the shipped font was not found"
grep -q 'Terminating program VYR_Player' "$log" || fail "the log did not end"
[[ "$(stat -c %U "$home/.config/vyr-player/VYR_Player.ini")" == "$user" ]] || fail "the configuration is not the user's"

echo "== dpkg --purge"
$SUDO dpkg --purge vyr-player
system_files >"$work/after.txt"
if ! diff -u "$work/before.txt" "$work/after.txt"; then
  fail "the package left files behind (above)"
fi
if grep -i -E 'vyr' "$work/after.txt"; then
  fail "the package left files behind (above)"
fi
echo "check-package: $deb passed"
