#!/usr/bin/env bash
# Installs what the build and the tests need from Debian's packages, and makes
# the locales the tests run under. Quick when everything is there already.
set -euo pipefail

packages=(
  cmake ninja-build g++ g++-multilib libtsan2 clang libclang-rt-14-dev
  openjdk-17-jdk-headless openjdk-17-jdk-headless:i386
  junit5 libjna-java libgtest-dev libbenchmark-dev
  g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine wine64 wine32:i386
  locales unicode-data gnuplot-nox valgrind linux-perf binutils file
  libjline2-java
  lld
  maven libmaven-compiler-plugin-java libmaven-resources-plugin-java
  expect
)
locales=(
  "en_US ISO-8859-1 en_US.ISO-8859-1"
  "en_US CP1252 en_US.CP1252"
  "ja_JP EUC-JP ja_JP.EUC-JP"
  "ja_JP UTF-8 ja_JP.UTF-8"
  "zh_HK BIG5-HKSCS zh_HK.BIG5-HKSCS"
  # Not ASCII-compatible, which localedef refuses without -c.
  "en_US IBM1047 en_US.IBM1047 -c"
)

as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    as_root dpkg --add-architecture i386
  fi
  as_root apt-get update -q
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

have_locale() {
  # glibc lists ja_JP.EUC-JP as ja_JP.eucjp: compare without case and punctuation.
  local want
  want=$(echo "$1" | tr -d '_.-' | tr 'A-Z' 'a-z')
  locale -a 2>/dev/null | tr -d '_.-' | tr 'A-Z' 'a-z' | grep -qx "$want"
}
for entry in "${locales[@]}"; do
  read -r input charmap name options <<<"$entry"
  if ! have_locale "$name"; then
    echo "setup: making locale $name"
    # localedef warns about characters its charmap lacks but still writes the locale.
    # shellcheck disable=SC2086 # options: none, or words of their own
    as_root localedef $options -i "$input" -f "$charmap" "$name" || have_locale "$name"
  fi
done
