#!/usr/bin/env bash
# Checks of the files that make Nembrel a package, each with the tool a
# distribution would run on it. Exits 77 (skipped) when the tool is missing;
# scripts/install-deps.sh installs them all.
#   check-packaging.sh desktop|metainfo|manpage|completion SOURCE_DIR
#   check-packaging.sh deb SOURCE_DIR BUILD_DIR WORK_DIR
set -euo pipefail

check=$1
src=$2
packaging=$src/packaging
app_id=io.github.nembrel.Nembrel

need() {
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "SKIP: $tool is not installed (scripts/install-deps.sh installs it)"
      exit 77
    fi
  done
}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

case $check in
desktop)
  need desktop-file-validate
  out=$(desktop-file-validate "$packaging/$app_id.desktop" 2>&1) || fail "$out"
  # Hints are advice; warnings and errors are faults.
  if grep -Ei 'error|warning' <<<"$out"; then fail "desktop entry: $out"; fi
  ;;
metainfo)
  need appstreamcli
  appstreamcli validate --no-net --explain "$packaging/$app_id.metainfo.xml" ||
    fail "metainfo does not validate"
  ;;
manpage)
  need man
  # As lintian renders it: every groff warning goes to stderr.
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
    man --warnings -E UTF-8 -l -Tutf8 -Z "$packaging/nembrel.1" 2>&1 >/dev/null) ||
    fail "man could not render the page: $warnings"
  [[ -z $warnings ]] || fail "man page warnings: $warnings"
  ;;
completion)
  need bash
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  mkdir -p "$tmp/alpha one" "$tmp/alpine" "$tmp/beta"
  : >"$tmp/alpha.txt"
  cd "$tmp"
  # Runs the completion function the way bash does at a Tab, prints its answers.
  complete_words() {
    bash --norc --noprofile -c '
      source "$1"; shift
      COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
      _nembrel
      printf "%s\n" "${COMPREPLY[@]}" | sort' _ "$packaging/completions/nembrel.bash" "$@"
  }
  got=$(complete_words nembrel --re)
  [[ $got == "--recurse" ]] || fail "'--re' completed to '$got'"
  got=$(complete_words nembrel --find x --mo)
  [[ $got == "--modified" ]] || fail "'--mo' after --find completed to '$got'"
  got=$(complete_words nembrel al)
  [[ $got == $'alpha one\nalpine' ]] || fail "'al' completed to '$got' (folders only)"
  got=$(complete_words nembrel --find al)
  [[ -z $got ]] || fail "the search text was completed to '$got'"
  got=$(complete_words nembrel --find x --recurse b)
  [[ $got == "beta" ]] || fail "'b' after the options completed to '$got'"
  if command -v zsh >/dev/null 2>&1; then zsh -n "$packaging/completions/_nembrel" || fail "zsh syntax"; fi
  if command -v fish >/dev/null 2>&1; then fish -n "$packaging/completions/nembrel.fish" || fail "fish syntax"; fi
  ;;
deb)
  need cpack dpkg-deb dpkg-shlibdeps
  build=$3
  work=$4
  rm -rf "$work"
  mkdir -p "$work"
  # Uncompressed: the check is about what the package holds, not how small it is.
  cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" \
    -D CPACK_DEBIAN_COMPRESSION_TYPE=none -D CPACK_STRIP_FILES=OFF >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack -G DEB failed"; }
  debs=("$work"/nembrel_*.deb)
  [[ -f ${debs[0]} ]] || fail "no .deb in $work"
  deb=${debs[0]}
  # Five columns before each path ("./usr/..."); a path may hold spaces.
  contents=$(dpkg-deb -c "$deb" | sed -E 's|^([^ ]+ +){5}\.||')
  for path in \
    /usr/bin/nembrel \
    /usr/libexec/nembrel/nembrel-window \
    "/usr/share/nembrel/nembrel help.html" \
    /usr/share/nembrel/ImageEditorHelp.html \
    /usr/share/applications/$app_id.desktop \
    /usr/share/metainfo/$app_id.metainfo.xml \
    /usr/share/icons/hicolor/scalable/apps/nembrel.svg \
    /usr/share/icons/hicolor/16x16/apps/nembrel.png \
    /usr/share/icons/hicolor/48x48/apps/nembrel.png \
    /usr/share/icons/hicolor/256x256/apps/nembrel.png \
    /usr/share/man/man1/nembrel.1.gz \
    /usr/share/bash-completion/completions/nembrel \
    /usr/share/zsh/vendor-completions/_nembrel \
    /usr/share/fish/vendor_completions.d/nembrel.fish \
    /usr/share/doc/nembrel/copyright \
    /usr/share/doc/nembrel/changelog.gz; do
    grep -qxF "$path" <<<"$contents" || fail "the package lacks $path"
  done
  depends=$(dpkg-deb -f "$deb" Depends)
  grep -q 'libqt6widgets6' <<<"$depends" || fail "Depends lacks the Qt libraries: $depends"
  grep -q 'libc6' <<<"$depends" || fail "Depends lacks libc6: $depends"
  grep -q 'libexiv2-27' <<<"$depends" || fail "Depends lacks Exiv2: $depends"
  grep -q 'libjpeg62-turbo' <<<"$depends" || fail "Depends lacks libjpeg: $depends"
  [[ $(dpkg-deb -f "$deb" Version) == 1.55 ]] || fail "version is not 1.55"
  # The command starts without the window's libraries; the window program has them.
  need readelf
  dpkg-deb -x "$deb" "$work/root"
  needed() { readelf -d "$work/root$1" | sed -nE 's/.*\(NEEDED\).*\[(.*)\]/\1/p'; }
  command_needs=$(needed /usr/bin/nembrel)
  grep -q '^libQt6Core' <<<"$command_needs" || fail "nembrel does not use QtCore: $command_needs"
  if grep -E '^lib(Qt6(Gui|Widgets|Svg|DBus|Network)|gio-2|exiv2|jpeg)' <<<"$command_needs"; then
    fail "nembrel loads window libraries"
  fi
  grep -q '^libQt6Widgets' <<<"$(needed /usr/libexec/nembrel/nembrel-window)" || fail "nembrel-window lacks QtWidgets"
  ;;
*)
  fail "unknown check $check"
  ;;
esac
echo "PASS: $check"
