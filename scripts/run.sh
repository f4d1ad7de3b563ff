#!/usr/bin/env bash
# Installs what is needed, builds the programs, creates the demo database when it is missing and
# starts the main program on it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release
cmake --build --preset release -j "$(nproc)"

bin="build/release/bin"
database="build/release/Data/MIRLE_db.sqlite"
if [ ! -f "$database" ]; then
    "$bin/keldar" init-db --demo "$database"
fi
if [ -x "$bin/keldar_gui" ]; then
    exec "$bin/keldar_gui" --database "$database" "$@"
fi
# Without the windowed program, list the demo projects.
exec "$bin/keldar" --database "$database" projects
