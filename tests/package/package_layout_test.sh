#!/usr/bin/env bash
# Builds the Debian package from this build, unpacks it into a scratch root and checks what a
# distribution asks of it: every file lands where the launcher looks for it, the licence is
# stated in machine-readable form, software centres accept its description, every binary is
# hardened and stripped as Debian's are, lintian has nothing to say, and the launcher prepares
# a data folder only for the window: --print, --help and --version make and copy nothing.
#   package_layout_test.sh <build folder> <source folder>
set -euo pipefail
build=$1
source=$2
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
metainfo=usr/share/metainfo/io.ostrafen.Kelvaro.metainfo.xml
for file in usr/share/kelvaro/TovinHelp.html usr/share/kelvaro/dat/todo.lst \
  usr/share/kelvaro/dat/JOBS.xml usr/share/kelvaro/dat/PLACES.xml usr/share/kelvaro/dat/AnuDate.lst \
  usr/share/kelvaro/dat/fortune/ypj usr/share/applications/kelvaro.desktop \
  usr/share/icons/hicolor/scalable/apps/kelvaro.svg usr/share/doc/kelvaro/copyright \
  usr/share/doc/kelvaro/changelog.gz usr/share/man/man1/kelvaro.1.gz "$metainfo"; do
  [ -f "$root/$file" ] || fail "$file is missing"
done
[ -d "$root/usr/share/kelvaro/dat/diary" ] || fail "the diary folder is missing"
depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6widgets6 libqt6charts6 libqt6network6 libqt6keychain1 libpugixml1v5 libicu libsqlite3-0 libical3; do
  case "$depends" in *"$package"*) ;; *) fail "Depends lacks $package: $depends" ;; esac
done

# The maintainer and the web page: what a build for testing puts in the package (this one)
# reaches no one, and the package to publish refuses it, as it refuses every address kept for
# examples; a maintainer and a page of the project's own pass.
identity() { cmake -DKELVARO_MAINTAINER="$1" -DKELVARO_HOMEPAGE="$2" -P "$source/cmake/release_identity.cmake" >/dev/null 2>&1; }
page=https://kelvaro.org
person="Ann Packer <ann@kelvaro.org>"
identity "$person" "$page" || fail "the release refuses \"$person\" and $page"
identity "$(dpkg-deb -f "$deb" Maintainer)" "$page" && fail "the release takes this build's maintainer"
identity "$person" "$(dpkg-deb -f "$deb" Homepage)" && fail "the release takes this build's web page"
for refused in "" "Ann Packer" "ann@kelvaro.org" "<ann@kelvaro.org>" "Ann <ann@example.org>" \
  "Ann <ann@mail.example.com>" "Ann <ann@kelvaro.test>" "Ann <noreply@kelvaro.org>" "Ann <ann@localhost>"; do
  identity "$refused" "$page" && fail "the release takes the maintainer \"$refused\""
done
for refused in "" "http://kelvaro.org" "https://" "https://example.org/kelvaro" "https://kelvaro.invalid/x" \
  "https://localhost/kelvaro" "kelvaro.org"; do
  identity "$person" "$refused" && fail "the release takes the web page \"$refused\""
done

# The licence: the GPL 3 in full beside the sources, and the package's copyright file in the
# machine-readable form, naming it for the program and the public domain for the sayings.
if [ -f /usr/share/common-licenses/GPL-3 ]; then
  cmp -s "$source/LICENSE" /usr/share/common-licenses/GPL-3 || fail "LICENSE is not the GPL 3"
fi
grep -q "GNU GENERAL PUBLIC LICENSE" "$source/LICENSE" && grep -q "Version 3, 29 June 2007" "$source/LICENSE" ||
  fail "LICENSE is not the GPL 3"
copyright="$root/usr/share/doc/kelvaro/copyright"
head -n 1 "$copyright" | grep -qx "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ||
  fail "the copyright file is not machine-readable"
grep -qi "all rights reserved" "$copyright" && fail "the copyright file still reserves every right"
awk '/^Files: \*$/ { whole = 1; next } whole && /^License:/ { print $2; exit }' "$copyright" |
  grep -qx "GPL-3.0+" || fail "the copyright file does not put the program under the GPL 3 or later"
awk '/^Files: data\/dat\/fortune/ { sayings = 1; next } sayings && /^License:/ { print $2; exit }' "$copyright" |
  grep -qx "public-domain" || fail "the copyright file does not name the sayings as public domain"
grep -q "^License: GPL-3.0+$" "$copyright" && grep -q "/usr/share/common-licenses/GPL-3" "$copyright" ||
  fail "the copyright file lacks the GPL's stand-alone licence paragraph"

# Software centres: the metainfo passes AppStream's validation (offline: the screenshots are
# published with the project), it describes the installed desktop entry, and its screenshots
# are the ones in docs/.
appstreamcli validate --no-net --no-color "$root/$metainfo" >"$scratch/appstream.log" 2>&1 ||
  fail "appstreamcli refuses the metainfo: $(cat "$scratch/appstream.log")"
grep -q '<launchable type="desktop-id">kelvaro.desktop</launchable>' "$root/$metainfo" ||
  fail "the metainfo does not launch kelvaro.desktop"
shots=$(grep -o '<image type="source"[^<]*</image>' "$root/$metainfo" | sed 's|.*/docs/||; s|</image>||')
[ -n "$shots" ] || fail "the metainfo shows no screenshot"
for shot in $shots; do
  [ -f "$source/docs/$shot" ] || fail "the screenshot $shot is not in docs/"
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/usr/share/applications/kelvaro.desktop" || fail "the desktop entry is not valid"
fi
grep -q '^Keywords=.*calendar' "$root/usr/share/applications/kelvaro.desktop" &&
  grep -q '^Keywords\[zh_CN\]=.*日历' "$root/usr/share/applications/kelvaro.desktop" ||
  fail "the desktop entry lacks its English or Chinese keywords"
for size in 16 22 24 32 48 64 128 256; do
  icon="$root/usr/share/icons/hicolor/${size}x$size/apps/kelvaro.png"
  [ -f "$icon" ] || fail "the ${size}px icon is missing"
  # The width and height of a PNG are the big-endian words at bytes 16 and 20.
  [ "$(od -An -tu1 -j16 -N8 "$icon" | awk '{ print $3 * 256 + $4 "x" $7 * 256 + $8 }')" = "${size}x$size" ] ||
    fail "the ${size}px icon is not ${size}x$size"
done

# Every binary as Debian builds it: hardened, and without the compiler's comment.
binaries=("$root"/usr/libexec/kelvaro/kelvaro "$root"/usr/libexec/kelvaro/*.so)
"$(dirname "$0")/check_hardening.sh" "${binaries[@]}" || fail "a binary is not hardened"
for binary in "${binaries[@]}"; do
  readelf -S -W "$binary" | grep -q ' \.comment ' && fail "$binary keeps its .comment section"
done

# lintian finds nothing to say, the informational and pedantic tags included: what the package
# cannot change is overridden in it, each with its reason.
"$(dirname "$0")/check_lintian.sh" "$deb" "$source" || fail "lintian has something to say"

# The unpacked launcher, as a new user runs it: no data folder yet, no settings. The version,
# the usage and the print prepare nothing: nothing appears in the home folder, and the print
# reads the installed starting files.
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config"
export KELVARO_DATA_DIR="$scratch/data"
mkdir "$HOME"
find "$root" -printf '%p %s %T@\n' | sort >"$scratch/root.before"
version=$("$root/usr/bin/kelvaro" --version) || fail "--version failed"
[ "$version" = "kelvaro $(dpkg-deb -f "$deb" Version)" ] || fail "--version printed \"$version\""
"$root/usr/bin/kelvaro" --help | grep -q -- "--version" || fail "--help does not name --version"
output=$("$root/usr/bin/kelvaro" --print essay) || fail "the launcher's print failed"
[ "$(printf '%s\n' "$output" | head -n 1)" = "Calendar:" ] || fail "unexpected essay: $output"
[ ! -e "$scratch/data" ] || fail "--print, --help or --version made the data folder"
[ -z "$(ls -A "$HOME")" ] || fail "--print, --help or --version wrote into the home folder: $(ls -A "$HOME")"
find "$root" -printf '%p %s %T@\n' | sort | cmp -s - "$scratch/root.before" ||
  fail "--print, --help or --version changed the installed files"

# A window start prepares the data folder and starts the program in it. The program is the
# last thing checked here, so it is replaced by one that says where it was started.
cat >"$root/usr/libexec/kelvaro/kelvaro" <<'PROGRAM'
#!/bin/sh
echo "$(pwd) ${KELVARO_LAUNCHER:-none} $*"
PROGRAM
started=$("$root/usr/bin/kelvaro" -style fusion) || fail "the launcher's window start failed"
[ "$started" = "$scratch/data $root/usr/bin/kelvaro -style fusion" ] ||
  fail "the launcher started \"$started\""
[ -f "$scratch/data/dat/todo.lst" ] && [ -f "$scratch/data/dat/fortune/ypj" ] &&
  [ -f "$scratch/data/TovinHelp.html" ] || fail "the launcher did not prepare the data folder"
# A data folder that is there is where a print reads.
"$root/usr/bin/kelvaro" --print trivia >"$scratch/print.out"
[ "$(cat "$scratch/print.out")" = "$scratch/data none --print trivia" ] ||
  fail "the print did not run in the data folder: $(cat "$scratch/print.out")"
# An import names its file from where it was started: the program stays there and is told
# where the data folder is.
(cd "$scratch" && "$root/usr/bin/kelvaro" --import invite.ics) >"$scratch/import.out"
[ "$(cat "$scratch/import.out")" = "$scratch none --data $scratch/data --import invite.ics" ] ||
  fail "the import did not run where it was started: $(cat "$scratch/import.out")"
(cd "$scratch" && "$root/usr/bin/kelvaro" --export out.ics --data elsewhere) >"$scratch/export.out"
[ "$(cat "$scratch/export.out")" = "$scratch none --export out.ics --data elsewhere" ] ||
  fail "the export with its own data folder was changed: $(cat "$scratch/export.out")"
echo "package: $(basename "$deb") lands where its launcher looks, and is fit for a distribution"
