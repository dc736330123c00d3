#!/usr/bin/env bash
# The packages against `make install`: the Debian package and the .tar.gz hold
# the very files (names, contents, modes) that an install into DESTDIR puts
# down; the Debian package's dependencies come from shlibdeps, its files
# belong to root, and lintian finds no error and no warning in it; the
# installed program runs.
#   packaging_test.sh BUILD_DIR VERSION
set -u
build=$1
version=$2
# shellcheck source=tests/shell_test.sh
source "$(dirname "$0")/shell_test.sh"

# Every file under a folder: its path, the sha256 of its contents and its mode.
tree() {
  (cd "$1" && find . -type f -printf '%P %m\n' | sort | while read -r path mode; do
    echo "$path $(sha256sum <"$path" | cut -d' ' -f1) $mode"
  done)
}

# cpack first: it brings the build up to date (a new commit changes the
# program's --version), and the install then takes the same program.
cpack --config "$build/CPackConfig.cmake" -B "$work/cpack" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
DESTDIR=$work/root cmake --install "$build" --prefix /usr --strip >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; exit 1; }
deb=$(echo "$work"/cpack/serieslab_"$version"_*.deb)
tgz=$(echo "$work"/cpack/serieslab-"$version"-linux-*.tar.gz)
[ -f "$deb" ] && [ -f "$tgz" ] || { ls "$work/cpack"; echo "FAIL: cpack made no .deb or no .tar.gz"; exit 1; }

for path in usr/bin/serieslab usr/share/man/man1/serieslab.1.gz \
            usr/share/bash-completion/completions/serieslab \
            usr/share/doc/serieslab/copyright usr/share/doc/serieslab/changelog.gz; do
  [ -f "$work/root/$path" ] || fail "make install put down no $path"
done

mkdir "$work/deb" "$work/tgz"
dpkg-deb -x "$deb" "$work/deb"
diff <(tree "$work/root") <(tree "$work/deb") >"$work/diff" ||
  fail "the Debian package and make install differ (< install, > package):
$(cat "$work/diff")"
tar xzf "$tgz" -C "$work/tgz"
diff <(tree "$work/root/usr") <(tree "$work/tgz"/serieslab-"$version"-linux-*) >"$work/diff" ||
  fail "the .tar.gz and make install differ (< install, > archive):
$(cat "$work/diff")"

owners=$(dpkg-deb --contents "$deb" | awk '{print $2}' | sort -u)
[ "$owners" = "root/root" ] || fail "the package's files belong to $owners, not root/root"
depends=$(dpkg-deb --field "$deb" Depends)
for library in libc6 libncursesw6 libstdc++6; do
  [[ $depends == *"$library "* ]] || fail "Depends lacks $library: $depends"
done

"$work/root/usr/bin/serieslab" table 3 >"$work/installed.txt" &&
  "$build/serieslab" table 3 | cmp -s - "$work/installed.txt" ||
  fail "the installed program's table 3 differs from the built one's"

# lintian runs as any user; it only warns about root.
lintian "$deb" >"$work/lintian.txt" 2>&1
if grep -q '^[EW]: ' "$work/lintian.txt"; then
  fail "lintian: $(grep '^[EW]: ' "$work/lintian.txt")"
fi

finish "packaging: the package, the archive and make install agree"
