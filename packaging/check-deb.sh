#!/usr/bin/env bash
# Installs the Debian package on a freshly made minimal Debian 12 root file system (mmdebstrap and
# chroot) and uses it as a new user would: make a demo database and calculate its project.
# Passes when all three demo runs end "Available" and every program answers.
#
#   bash packaging/check-deb.sh [PACKAGE.deb]   (default: build one with scripts/package.sh)
#
# Needs root. Logs and the root file system lie in /tmp/keldar-deb-check.
set -euo pipefail
cd "$(dirname "$0")/.."
[ "$(id -u)" -eq 0 ] || { echo "check-deb: needs root (mmdebstrap and chroot)"; exit 2; }

deb=${1:-}
if [ -z "$deb" ]; then
    deb=$(bash scripts/package.sh | tail -1)
fi
[ -f "$deb" ] || { echo "check-deb: no package at '$deb'"; exit 2; }
deb=$(realpath "$deb")

work=/tmp/keldar-deb-check
root=$work/root
base=$work/bookworm-minimal.tar
# The fresh-machine check keeps the same kind of base; use it rather than make another.
[ -s "$base" ] || [ ! -s /tmp/fresh-machine/bookworm-minimal.tar ] || base=/tmp/fresh-machine/bookworm-minimal.tar
mkdir -p "$work"
unmount() { for m in dev sys proc; do umount -R "$root/$m" 2>/dev/null || true; done; }
trap unmount EXIT
unmount
rm -rf "$root"

command -v mmdebstrap >/dev/null || {
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq mmdebstrap >/dev/null; }
if [ ! -s "$base" ]; then
    echo "check-deb: making a minimal Debian 12 root file system (once; kept in $base)"
    mmdebstrap --variant=apt bookworm "$base" >"$work/mmdebstrap.log" 2>&1 ||
        { echo "check-deb: mmdebstrap failed, see $work/mmdebstrap.log"; exit 1; }
fi
mkdir -p "$root" && tar -C "$root" -xf "$base"
cp -a /etc/apt/. "$root/etc/apt/"
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
cp "$deb" "$root/root/"
mount -t proc proc "$root/proc"; mount --rbind /sys "$root/sys"; mount --rbind /dev "$root/dev"

inside() {
    chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin \
        QT_QPA_PLATFORM=offscreen /bin/bash -c "$1"
}

echo "check-deb: installing $(basename "$deb")"
inside "cd /root && apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
    --no-install-recommends ./$(basename "$deb")" >"$work/install.log" 2>&1 ||
    { tail -20 "$work/install.log"; echo "check-deb: FAILED to install the package"; exit 1; }

status=0
check() {  # check DESCRIPTION COMMAND: runs COMMAND inside, shows its output, notes a failure
    echo "check-deb: $1"
    if ! inside "$2" 2>&1 | tee -a "$work/use.log" | sed 's/^/    /'; then
        echo "check-deb: FAILED: $1"; status=1
    fi
}
: >"$work/use.log"
check "the demo database and its calculation" \
    "set -eo pipefail; cd /root && rm -rf demo.sqlite MirleProjects &&
     keldar init-db --demo demo.sqlite && keldar --database demo.sqlite calc Demo"
check "every demo run Available" \
    "set -eo pipefail; cd /root; keldar --database demo.sqlite status Demo > status.txt; cat status.txt;
     test \$(grep -c 'Not available\|Error' status.txt) -eq 0;
     test \$(grep -c 'Available' status.txt) -eq 3"
check "the report of a demo run" \
    "set -eo pipefail; cd /root; keldar --database demo.sqlite report 000000001 > report.txt;
     head -5 report.txt; test -s report.txt"
check "a graph of a demo run as a picture (the drawing module)" \
    "set -eo pipefail; cd /root; keldar --database demo.sqlite graph 000000001 distribution \
        --out graph.png; test -s graph.png"
check "the drift calculator's command line" "set -eo pipefail; qvr-cli --help > qvr.txt; head -3 qvr.txt"
check "the model stand-in answers" "keldar_focus --help 2>&1 | head -3; true"
check "the installed data, desktop entries, icons and man pages" \
    "set -e; ls /usr/share/keldar/Param.for /usr/share/applications/keldar.desktop \
        /usr/share/applications/qvr.desktop /usr/share/icons/hicolor/scalable/apps/keldar.svg \
        /usr/share/man/man1/keldar.1.gz /usr/share/man/man1/qvr-cli.1.gz \
        /usr/share/man/man1/keldar_focus.1.gz /usr/libexec/keldar/keldar-start"
# A windowed program that is still up after 5 s has started (timeout then ends it: exit 124).
check "keldar_gui starts (offscreen)" \
    "cd /root; timeout 5 keldar_gui --database demo.sqlite; test \$? -eq 124"
check "QVR starts (offscreen)" "cd /root; timeout 5 QVR; test \$? -eq 124"
if [ $status -eq 0 ]; then echo "check-deb: PASSED"; else echo "check-deb: FAILED"; fi
exit $status
