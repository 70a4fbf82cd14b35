#!/usr/bin/env bash
# Renders the engine's pictures from the SVG sources in src/ and the launcher's icon.
# Needs rsvg-convert (Debian: librsvg2-bin) and python3. The results are kept in the tree,
# so building never needs either tool; run this only after changing a source.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cd "$here"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

png() { rsvg-convert -w "$2" -h "$2" -o "$3" "$1"; }

# ico SOURCE OUT SIZE...
ico() {
  local src=$1 out=$2; shift 2
  local parts=()
  for s in "$@"; do
    png "$src" "$s" "$tmp/$(basename "$out").$s.png"
    parts+=("$tmp/$(basename "$out").$s.png")
  done
  python3 pack_ico.py "$out" "${parts[@]}"
}

mkdir -p icon project vpl image
for name in new open save save-as codegen help; do
  ico src/icon/$name.svg icon/$name.ico 16 24 32 48
done
for svg in src/project/*.svg; do
  name=$(basename "$svg" .svg)
  ico "$svg" project/$name.ico 16 24 32
done
for svg in src/vpl/*.svg; do
  png "$svg" 16 vpl/$(basename "$svg" .svg).png
done
png src/icon/grip.svg 32 icon/grip.png
png src/icon/cb_down.svg 12 icon/cb_down.png
png src/icon/cb_up.svg 12 icon/cb_up.png
rsvg-convert -w 500 -h 500 -o image/morlen.png src/image/morlen.svg
ico src/icon/app.svg ../../launcher/tarvik_editor.ico 16 24 32 48 64 128 256
# The same picture for the desktop's icon theme (installed under share/icons/hicolor).
mkdir -p ../../launcher/icons
for s in 16 24 32 48 64 128 256; do
  png src/icon/app.svg "$s" ../../launcher/icons/tarvik_editor-$s.png
done
