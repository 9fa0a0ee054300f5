#!/usr/bin/env bash
# Installs what is missing, builds KELMORA and starts it in build/run, the folder that holds
# the shipped data book (TORREN.KDX) and the drawing files. Arguments go to the program,
# for example: scripts/run.sh /VGA
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh" build
cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$top/build"
cd "$top/build/run"
exec "$top/build/kelmora" "$@"
