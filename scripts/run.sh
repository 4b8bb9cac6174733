#!/usr/bin/env bash
# Builds RovoziRov and starts it. Installs what is missing first. On a machine
# without a display the window runs under a virtual one (xvfb-run).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
"$root/scripts/deps.sh"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target rovozirov
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  exec xvfb-run -a -s "-screen 0 1600x1000x24" build/src/app/rovozirov "$@"
fi
exec build/src/app/rovozirov "$@"
