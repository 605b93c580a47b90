#!/bin/sh
# Lays out a runnable demo medium: Setup.exe and its Setup.ini side by side, the stand-in installer
# under Installers\ and the documents under Docs\. Usage: stage-demo.sh [BUILD_DIR [OUT_DIR]]
# (defaults build/win64 and BUILD_DIR/demo-medium). A medium staged earlier is replaced, so every
# run starts from a fresh medium.
set -eu
cd "$(dirname "$0")/.."
build="${1:-build/win64}"
out="${2:-$build/demo-medium}"

setup="$build/src/app/Setup.exe"
installer="$build/tools/demo-installer/DemoInstaller.exe"
for f in "$setup" "$installer"; do
  if [ ! -f "$f" ]; then
    echo "stage-demo: $f is missing; build the preset first (make win64)" >&2
    exit 1
  fi
done

if [ -e "$out" ]; then
  # Only ever remove a folder that this script made.
  if [ ! -f "$out/.staged-demo-medium" ]; then
    echo "stage-demo: $out exists and is not a staged medium; not touching it" >&2
    exit 1
  fi
  rm -rf "$out"
fi
mkdir -p "$out/Installers"
touch "$out/.staged-demo-medium"
cp "$setup" "$out/Setup.exe"
# The configuration is named after the program file.
cp examples/demo-medium/Setup.ini "$out/Setup.ini"
cp examples/demo-medium/autorun.inf "$out/autorun.inf"
cp -R examples/demo-medium/Docs "$out/Docs"
cp "$installer" "$out/Installers/DemoInstaller.exe"
echo "$out"
