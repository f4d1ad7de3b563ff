#!/usr/bin/env bash
# Installs what is needed, builds the programs (release, without tests) and makes the Debian
# package build/package/keldar_<version>_amd64.deb. Prints the package's path last.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
build=build/package
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKELDAR_BUILD_TESTS=OFF \
    -DKELDAR_BUILD_BENCH=OFF -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$build" -j "$(nproc)"
(cd "$build" && rm -f keldar_*.deb && cpack -G DEB >/dev/null)
ls "$PWD/$build"/keldar_*_amd64.deb
