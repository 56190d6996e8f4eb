#!/usr/bin/env bash
# The Debian package as a school PC gets it: cpack builds it with its dependencies and the
# desktop's menu entry and icon; unpacked into a clean root (never installed on this
# machine), the program starts from there, finds its data and makes drive C: in the
# user's home.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package: $*"; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack failed"; }
debs=("$work"/out/dronvik_*.deb)
[ -f "${debs[0]}" ] || fail "no dronvik_*.deb in $(ls "$work/out")"
deb=${debs[0]}

depends=$(dpkg-deb -f "$deb" Depends)
for needed in libsdl2- libpng16- zlib1g libc6 libstdc++6 console-setup-linux; do
  grep -q "$needed" <<<"$depends" || fail "Depends lacks $needed: $depends"
done

contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for file in ./usr/bin/dronvik ./usr/share/applications/dronvik.desktop \
            ./usr/share/icons/hicolor/48x48/apps/dronvik.png ./usr/share/icons/hicolor/256x256/apps/dronvik.png \
            ./usr/share/dronvik/RIDIZIV.HLP ./usr/share/dronvik/EGAVGA.BGI ./usr/share/dronvik/TABELA/CRPALKA.DAT \
            ./usr/share/doc/dronvik/README.md ./usr/share/doc/dronvik/copyright ./usr/share/doc/dronvik/docs/script.md \
            ./usr/share/doc/dronvik/docs/tools.md ./usr/share/man/man1/dronvik.1.gz; do
  grep -qx "$file" <<<"$contents" || fail "the package lacks $file"
done

root=$work/root
dpkg-deb -x "$deb" "$root"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/usr/share/applications/dronvik.desktop" || fail "the desktop entry is not valid"
fi

# `man dronvik` from the package's manual folder, and every option that a tool's --help
# lists is in it: the page is made from the same tables.
manual=$(LC_ALL=C MANWIDTH=200 MANPATH="$root/usr/share/man" man -P cat dronvik 2>&1) || fail "man dronvik: $manual"
grep -q "dronvik --headless --script FILE" <<<"$manual" || fail "the manual lacks the headless form: $manual"
for tool in dump load check run compare; do
  grep -q "^ *$tool " <<<"$manual" || fail "the manual lacks the tool $tool"
  for option in $("$root/usr/bin/dronvik" "$tool" --help | grep -o '^  --[a-z-]*'); do
    grep -q -- "$option" <<<"$manual" || fail "the manual lacks $tool's $option"
  done
done

# A user with nothing of the program yet, in a folder of their own, with no settings.
mkdir -p "$work/home" "$work/folder"
printf 'Enter\nF9\nscreen help.txt\nEsc\nAlt-X\n' >"$work/script.txt"
(cd "$work/folder" && env -i HOME="$work/home" PATH=/usr/bin:/bin ASAN_OPTIONS="${ASAN_OPTIONS:-}" \
  "$root/usr/bin/dronvik" --headless --script "$work/script.txt") || fail "the program ended with code $?"
drive=$work/home/.local/share/dronvik/C
for file in DRONVIK/RIDIZIV.HLP DRONVIK/EGAVGA.BGI DRONVIK/TABELA/CRPALKA.DAT DRONVIK/SEMAFOR DRONVIK/MERITVE; do
  [ -e "$drive/$file" ] || fail "the first start made no $file in the home's drive C:"
done
grep -q "Pomoč okno" "$work/folder/help.txt" || fail "help did not show: $(cat "$work/folder/help.txt")"
echo "package test passed: $(basename "$deb")"
