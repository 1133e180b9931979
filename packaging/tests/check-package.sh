#!/usr/bin/env bash
# Builds the Debian package from a build folder and inspects it as an installing system
# would: the control fields and the dependencies dpkg-shlibdeps found, the file list and its
# ownership, no trace of the build machine's folders, a desktop entry that validates and
# opens our MIME types, a MIME package of the expected shape whose globs reach the MIME
# database, and the icon in every size.
#
#   packaging/tests/check-package.sh <build folder>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_root=$(cd "$here/../.." && pwd)
build=$(cd "$1" && pwd)
id=com.larkspan.StowmarkByLarkspan

for tool in dpkg-deb dpkg-shlibdeps desktop-file-validate xmllint update-mime-database rsvg-convert; do
  command -v "$tool" >/dev/null || { echo "FAIL: the $tool tool is not installed; scripts/install-deps.sh installs it" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

package=$("$source_root/packaging/build-deb.sh" "$build" "$work/out")
version=$(sed -n 's/.*kVersion = "\(.*\)".*/\1/p' "$build/host/base/version.h")
[ "$(basename "$package")" = "stowmark_${version}_$(dpkg --print-architecture).deb" ] ||
  fail "package name $(basename "$package")"

# Control fields.
info=$(dpkg-deb -I "$package")
field() { dpkg-deb -f "$package" "$1"; }
[ "$(field Package)" = stowmark ] || fail "Package is $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version is $(field Version), not $version"
depends=$(field Depends)
for library in libc6 libgtk-3-0 libwebkit2gtk-4.1-0 libcurl4 libsodium23 libarchive13; do
  grep -Eq "(^|, )$library( |,|$)" <<<"$depends" || fail "Depends lacks $library: $depends"
done
[ "$(field Installed-Size)" -gt 0 ] || fail "Installed-Size is $(field Installed-Size)"
grep -q "$source_root\|$build" <<<"$info" && fail "the control information names a build folder"

# Files: everything under /usr, owned by root, nothing else.
listing=$(dpkg-deb -c "$package")
expected=(
  ./usr/bin/stowmark ./usr/bin/stowmark-cli
  "./usr/share/applications/$id.desktop" "./usr/share/mime/packages/$id.xml"
  "./usr/share/icons/hicolor/scalable/apps/$id.svg" ./usr/share/doc/stowmark/copyright
)
for size in 16 24 32 48 64 128 256 512; do
  expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/$id.png")
done
for file in "${expected[@]}"; do
  grep -q " $file\$" <<<"$listing" || fail "the package lacks $file"
done
files=$(awk '$1 !~ /^d/ {print $6}' <<<"$listing")
[ "$(wc -l <<<"$files")" -eq "${#expected[@]}" ] || fail "unexpected files in the package: $files"
awk '{print $2}' <<<"$listing" | grep -qv '^root/root$' && fail "files not owned by root: $listing"
awk '{print $6}' <<<"$listing" | grep -Eqv '^\./(usr(/.*)?)?$' && fail "files outside /usr: $listing"
grep -q -- "-rwxr-xr-x .* ./usr/bin/stowmark$" <<<"$listing" || fail "/usr/bin/stowmark is not executable"

# Contents: no build machine's folder inside any file.
dpkg-deb -x "$package" "$work/root"
if grep -rlF -e "$build" "$work/root" >/dev/null; then
  fail "files naming the build folder $build: $(grep -rlF -e "$build" "$work/root" | tr '\n' ' ')"
fi
readelf -S "$work/root/usr/bin/stowmark" | grep -q "\.debug_info" && fail "/usr/bin/stowmark keeps its debug sections"

# The desktop entry validates and offers the app for the four pack types, and for nothing else:
# claiming folders (inode/directory) could make it the opener of every folder on a desktop with
# no file manager of its own, the app's "open folder" buttons included.
desktop="$work/root/usr/share/applications/$id.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate refused $desktop"
grep -qx 'MimeType=application/x-mcworld;application/x-mcaddon;application/x-mcpack;application/x-mctemplate;' "$desktop" ||
  fail "the desktop entry does not open exactly the four pack types: $(grep '^MimeType=' "$desktop")"
grep -q '^Exec=stowmark %F$' "$desktop" || fail "the desktop entry does not start stowmark with %F"
grep -q "^Icon=$id$" "$desktop" || fail "the desktop entry's icon is not $id"

# The MIME package has the expected shape, and the database built from it knows the globs.
mime_xml="$work/root/usr/share/mime/packages/$id.xml"
xmllint --noout --schema "$here/mime-info.xsd" "$mime_xml" || fail "the MIME package does not have the expected shape"
update-mime-database "$work/root/usr/share/mime" >/dev/null
for extension in mcworld mcaddon mcpack mctemplate; do
  grep -q ":application/x-$extension:\*\.$extension$" "$work/root/usr/share/mime/globs2" ||
    fail "the MIME database does not map *.$extension to application/x-$extension"
done

# Every icon is a PNG of its size.
for size in 16 24 32 48 64 128 256 512; do
  png="$work/root/usr/share/icons/hicolor/${size}x${size}/apps/$id.png"
  [ "$(file --brief "$png" | grep -o '[0-9]* x [0-9]*')" = "$size x $size" ] || fail "$png is not ${size}x${size}"
done

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed for $package" >&2
  exit 1
fi
echo "package checks passed: $(basename "$package")"
