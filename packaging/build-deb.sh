#!/usr/bin/env bash
# Builds stowmark_<version>_<arch>.deb from a build folder's programs into <output folder>:
# the tree of install-tree.sh under /usr with stripped programs, and a control file whose
# dependencies dpkg-shlibdeps works out from the programs' shared libraries. The desktop
# entry, MIME and icon caches are refreshed by the dpkg triggers of the system packages that
# own them, so the package needs no maintainer scripts. Prints the package's path.
#
#   packaging/build-deb.sh <build folder> <output folder>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
for tool in dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/install-deps.sh" >&2; exit 1; }
done

version=$(sed -n 's/.*kVersion = "\(.*\)".*/\1/p' "$build/host/base/version.h")
[ -n "$version" ] || { echo "no version in $build/host/base/version.h" >&2; exit 1; }
arch=$(dpkg --print-architecture)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root="$work/root"
"$here/install-tree.sh" "$build" "$root" /usr --strip

# dpkg-shlibdeps reads the source package's control file from the folder it runs in.
mkdir -p "$work/debian"
printf 'Source: stowmark\n\nPackage: stowmark\nArchitecture: any\n' > "$work/debian/control"
depends=$(cd "$work" && dpkg-shlibdeps -O -e"$root/usr/bin/stowmark" -e"$root/usr/bin/stowmark-cli" 2>/dev/null |
  sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || { echo "dpkg-shlibdeps found no dependencies" >&2; exit 1; }
rm -rf "$work/debian"

mkdir -p "$root/DEBIAN" "$root/usr/share/doc/stowmark"
printf 'Stowmark %s\n\nThe programs in this package are built from the Stowmark source tree.\n' \
  "$version" > "$root/usr/share/doc/stowmark/copyright"
size=$(du -sk --exclude=DEBIAN "$root" | cut -f1)
sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" -e "s/@SIZE@/$size/" \
    -e "s|@DEPENDS@|$depends|" \
    -e "s|@MAINTAINER@|${STOWMARK_DEB_MAINTAINER:-Stowmark developers <stowmark@localhost>}|" \
    "$here/control.in" > "$root/DEBIAN/control"

package="$out/stowmark_${version}_${arch}.deb"
dpkg-deb --root-owner-group -Zxz --build "$root" "$package" >/dev/null
echo "$package"
