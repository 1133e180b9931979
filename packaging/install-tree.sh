#!/usr/bin/env bash
# Installs the application's files under <prefix> inside <destdir>: the two programs, the
# desktop entry, the MIME types of the pack archives and the icon in the usual sizes. The
# same layout serves `make install` (destdir empty, prefix ~/.local) and the Debian package
# (destdir the package root, prefix /usr), so both are tested by testing one.
#
#   packaging/install-tree.sh <build folder> <destdir> <prefix> [--strip]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1 destdir=$2 prefix=$3 strip=${4:-}
id=com.larkspan.StowmarkByLarkspan
root="$destdir$prefix"

for program in stowmark stowmark-cli; do
  [ -x "$build/$program" ] || { echo "missing $build/$program: build the app first" >&2; exit 1; }
  install -D -m 755 "$build/$program" "$root/bin/$program"
  # Stripping drops the debug sections, and with them the build's own paths.
  [ "$strip" = "--strip" ] && strip --strip-unneeded --remove-section=.comment "$root/bin/$program"
done

install -D -m 644 "$here/$id.desktop" "$root/share/applications/$id.desktop"
install -D -m 644 "$here/stowmark-mime.xml" "$root/share/mime/packages/$id.xml"

icons="$root/share/icons/hicolor"
install -D -m 644 "$here/icons/$id.svg" "$icons/scalable/apps/$id.svg"
command -v rsvg-convert >/dev/null || { echo "rsvg-convert is missing: run scripts/install-deps.sh" >&2; exit 1; }
for size in 16 24 32 48 64 128 256 512; do
  mkdir -p "$icons/${size}x${size}/apps"
  rsvg-convert -w "$size" -h "$size" "$here/icons/$id.svg" -o "$icons/${size}x${size}/apps/$id.png"
  chmod 644 "$icons/${size}x${size}/apps/$id.png"
done
