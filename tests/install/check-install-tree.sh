#!/usr/bin/env bash
# Installs the build into an empty prefix and checks that every file a desktop needs is there,
# of the right kind, and nothing lands outside the prefix.
# Usage: check-install-tree.sh CMAKE BUILD_DIR PREFIX GUI(ON|OFF) [PYTHON_MODULE_PATH]
set -euo pipefail
cmake_exe=$1 build=$2 prefix=$3 gui=$4 python_module=${5:-}

rm -rf "$prefix"
mkdir -p "$prefix"
manifest=$("$cmake_exe" --install "$build" --prefix "$prefix" | sed -n 's/^-- \(Installing\|Up-to-date\): //p')

expected=(bin/karvolin-cli share/man/man1/karvolin-cli.1)
# The Python module, where the build has one: under lib/python3.N/, as the Python there reads it.
if [ -n "${python_module:-}" ]; then
  expected+=("$python_module")
fi
if [ "$gui" = ON ]; then
  expected+=(bin/karvolin share/man/man1/karvolin.1 share/applications/karvolin.desktop
             share/icons/hicolor/scalable/apps/karvolin.svg)
  for size in 16 24 32 48 64 128 256; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/karvolin.png")
  done
  # Qt's Chinese translation goes with the program where the build machine has it.
  if [ -f /usr/share/qt6/translations/qtbase_zh_CN.qm ]; then
    expected+=(share/karvolin/translations/qtbase_zh_CN.qm)
  fi
fi

status=0
for file in "${expected[@]}"; do
  if [ ! -f "$prefix/$file" ]; then
    echo "missing: $file"
    status=1
  fi
done
for program in bin/karvolin-cli bin/karvolin; do
  if [ -f "$prefix/$program" ] && [ ! -x "$prefix/$program" ]; then
    echo "not executable: $program"
    status=1
  fi
done
while IFS= read -r installed; do
  [ -z "$installed" ] && continue
  case "$installed" in
    "$prefix"/*) ;;
    *) echo "installed outside the prefix: $installed"; status=1 ;;
  esac
done <<< "$manifest"
if [ "$gui" = ON ]; then
  for size in 16 24 32 48 64 128 256; do
    png="$prefix/share/icons/hicolor/${size}x${size}/apps/karvolin.png"
    # A PNG's IHDR holds width and height as big-endian 32-bit numbers at bytes 16 and 20.
    dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
    if [ "$dims" != "$size $size" ]; then
      echo "wrong size: $png is $dims"
      status=1
    fi
  done
  grep -q '^Exec=karvolin %F$' "$prefix/share/applications/karvolin.desktop" ||
    { echo "desktop file: Exec is not 'karvolin %F'"; status=1; }
fi
[ $status -eq 0 ] && echo "install tree complete: ${#expected[@]} files"
exit $status
