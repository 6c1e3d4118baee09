#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Karvolin need.
# Idempotent: packages already present are skipped, and apt is not touched when none is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  clang libclang-rt-14-dev            # fuzzers and sanitizers
  clang-tidy clang-format             # the test command's lint and format checks
  groff-base                          # checking the manual pages
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libuchardet-dev                     # detecting the charset of a file
  libxml2-dev                         # the HTML parser of main-content extraction
  libzip-dev epubcheck                # e-books: the zip container, and the check of every book tested
  python3-dev pybind11-dev            # the Python module
  nlohmann-json3-dev                  # the JSON-lines stream mode
  time                                # peak memory in tests and benchmarks (/usr/bin/time)
  python3-dask python3-distributed python3-readability  # the Dask example, its test and benchmark
  libopencc-dev opencc                # Traditional and Simplified Chinese; the command checks it
  debian-reference-zh-cn debian-reference-zh-tw  # one manual in both scripts, for detection
  xvfb xauth fonts-noto-cjk           # showing the program, and Chinese in it
  qt6-translations-l10n               # Qt's own dialogs in Chinese
  desktop-file-utils                  # checking the menu entry
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
