#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the programs need, and the
# comma-decimal locale some tests run under. Safe to run again: when everything is present it
# calls no apt-get at all, so it also works on a machine without network.
set -euo pipefail

# Real package names only: dpkg-query never reports a virtual package as installed.
packages=(
    build-essential cmake
    # Qt: Core, Gui, Widgets, Sql, PrintSupport, Network, Test (qt6-base-dev), the SQLite driver,
    # Charts and Svg. Qt Charts' CMake package needs Qt6OpenGL's, which only libqt6opengl6-dev has.
    qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-charts-dev qt6-svg-dev libqt6opengl6-dev
    libgl-dev
    googletest libgtest-dev libgmock-dev
    # Man pages of the command-line programs are made from their --help at build time.
    help2man
    # Packaging: dpkg-shlibdeps computes the Debian package's library dependencies.
    dpkg-dev file
    locales
    # Fuzzing: clang with libFuzzer and the sanitizer runtimes (the fuzz preset).
    clang-14 libclang-rt-14-dev
    # The cluster calculation's test starts a private single-node Slurm with its own munge.
    slurm-wlm munge
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if [ "${#missing[@]}" -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Tests check that numbers in files ignore the user's locale; they need a comma-decimal one.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    $SUDO sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
    $SUDO locale-gen >/dev/null
fi
