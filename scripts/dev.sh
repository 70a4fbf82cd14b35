#!/usr/bin/env bash
# Sets up a Debian machine for Tarvik, builds it, and starts the editor or runs the tests.
#   scripts/dev.sh start   install what is missing, build, start the editor
#   scripts/dev.sh test    install what is missing, build twice (plain and sanitized), run every test
#   scripts/dev.sh build   install what is missing and build the plain tree only
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"
jobs=$(nproc 2>/dev/null || echo 2)

# Debian packages the build, the tests and the sanitizer/fuzzer build need.
packages=(
  cmake ninja-build g++ gcc          # compilers; gcc also compiles generated C in tests
  python3                            # the architecture test of function lengths
  qtbase5-dev qtbase5-dev-tools      # Qt 5 Core, Gui, Widgets, Xml, Test; moc and rcc
  libqt5svg5-dev                     # pictures of diagrams as SVG (QSvgGenerator)
  clang libclang-rt-14-dev           # the sanitized build and the libFuzzer harnesses
  fonts-dejavu-core                  # a font with Cyrillic letters for offscreen rendering
  xvfb xauth                         # lets the editor start where there is no display
  qttranslations5-l10n               # Qt's own Russian texts: standard buttons, file dialogs
  desktop-file-utils shared-mime-info # the install test validates the desktop entry and file type
  gcc-avr avr-libc                   # the AVR-class toolchain: its devices are checked and built with it
  gcc-arm-none-eabi libnewlib-arm-none-eabi # the Cortex-M toolchain
  libqt5serialport5-dev              # the boards' serial ports, to write firmware to them
  avrdude openocd                    # write firmware to a board: Uno-style bootloader, debug probe
  simavr libsimavr-dev libelf-dev    # tarvik_avrsim runs AVR firmware on a simulated ATmega328P
  libxml2-utils                      # xmllint: the test reports of tarvik_gen --test checked against their schemas
  qemu-system-arm                    # runs Cortex-M firmware on the LM3S6965 board (lm3s6965evb) in tests
  gdb-avr gdb-multiarch              # debug firmware on the simulated chips: AVR, and Cortex-M on QEMU
  gcc-12-locales                     # GCC's Russian messages in "Проблемы" (the cross compilers have none)
)

setup() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

build_plain() {
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j "$jobs"
}

build_sanitized() {
  CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DTARVIK_SANITIZE=ON -DTARVIK_FUZZ=ON >/dev/null
  cmake --build build-asan -j "$jobs"
}

summaries=()
run_tests() {
  local dir=$1 status=0
  echo "== tests in $dir"
  (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 900) 2>&1 | tee "$dir/ctest.log" || status=$?
  # ctest's closing line ("100% tests passed, 0 tests failed out of N"), kept for the end of the run.
  summaries+=("$dir: $(grep -E 'tests passed, [0-9]+ tests failed out of' "$dir/ctest.log" | tail -1 || true)")
  return $status
}

case "${1:-}" in
  start)
    setup
    build_plain
    # The editor reads the catalogue beside it (build/launcher/etc/platforms.xml).
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
      exec xvfb-run -a ./build/launcher/tarvik_editor
    fi
    exec ./build/launcher/tarvik_editor
    ;;
  test)
    setup
    build_plain
    build_sanitized
    status=0
    run_tests build || status=1
    run_tests build-asan || status=1
    printf '%s\n' "${summaries[@]}"
    [ $status -eq 0 ] && echo "All tests passed in both builds." || echo "Some tests failed."
    exit $status
    ;;
  build)
    setup
    build_plain
    ;;
  *)
    echo "usage: $0 start|test|build" >&2
    exit 2
    ;;
esac
