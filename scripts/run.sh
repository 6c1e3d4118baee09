#!/usr/bin/env bash
# Installs what is missing, builds Karvolin and starts the desktop program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# A folder of its own: the test command's build keeps its tests.
cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=Release -DKARVOLIN_BUILD_TESTS=OFF \
  -DKARVOLIN_BUILD_BENCH=OFF -DKARVOLIN_BUILD_GUI=ON > /dev/null
cmake --build build-run -j"$(nproc)"
if [ -x build-run/src/shell/karvolin ]; then
  # On a Wayland session the drop window needs X11 to place itself and stay on top.
  if [ -n "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then export QT_QPA_PLATFORM=xcb; fi
  exec build-run/src/shell/karvolin "$@"
fi
echo "The desktop program is not built yet; the command-line front end is build-run/src/cli/karvolin-cli." >&2
exec build-run/src/cli/karvolin-cli --help
