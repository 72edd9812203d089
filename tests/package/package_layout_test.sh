#!/usr/bin/env bash
# Builds the Debian package from this build, unpacks it into a scratch root and checks that
# every file lands where the launcher looks for it: the launcher then prepares a data folder
# from the unpacked starting files and the program prints the essay from it.
#   package_layout_test.sh <build folder>
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

(cd "$build" && cpack -G DEB -B "$scratch/out" >/dev/null)
deb=$(ls "$scratch"/out/kelvaro_*.deb)
root="$scratch/root"
dpkg-deb -x "$deb" "$root"

fail() { echo "package: $*" >&2; exit 1; }
for file in usr/bin/kelvaro usr/libexec/kelvaro/kelvaro; do
  [ -x "$root/$file" ] || fail "$file is missing or not executable"
done
# The review page's charts and the network parts are loaded from beside the program.
for module in kelvaro-charts kelvaro-network; do
  [ -f "$root/usr/libexec/kelvaro/$module.so" ] || fail "the module $module is missing"
done
for file in usr/share/kelvaro/TovinHelp.html usr/share/kelvaro/dat/todo.lst \
  usr/share/kelvaro/dat/JOBS.xml usr/share/kelvaro/dat/PLACES.xml usr/share/kelvaro/dat/AnuDate.lst \
  usr/share/kelvaro/dat/fortune/ypj usr/share/applications/kelvaro.desktop \
  usr/share/icons/hicolor/scalable/apps/kelvaro.svg usr/share/doc/kelvaro/copyright \
  usr/share/doc/kelvaro/changelog.gz usr/share/man/man1/kelvaro.1.gz; do
  [ -f "$root/$file" ] || fail "$file is missing"
done
[ -d "$root/usr/share/kelvaro/dat/diary" ] || fail "the diary folder is missing"
depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6widgets6 libqt6charts6 libqt6network6 libqt6keychain1 libpugixml1v5 libicu libsqlite3-0 libical3; do
  case "$depends" in *"$package"*) ;; *) fail "Depends lacks $package: $depends" ;; esac
done

# The unpacked launcher, as a new user runs it: no data folder yet, no settings.
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config"
export KELVARO_DATA_DIR="$scratch/data"
output=$("$root/usr/bin/kelvaro" --print essay) || fail "the launcher's print failed"
[ "$(printf '%s\n' "$output" | head -n 1)" = "Calendar:" ] || fail "unexpected essay: $output"
[ -f "$scratch/data/dat/todo.lst" ] && [ -f "$scratch/data/TovinHelp.html" ] ||
  fail "the launcher did not prepare the data folder"
echo "package: $(basename "$deb") lands where its launcher looks"
