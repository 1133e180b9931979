#!/usr/bin/env bash
# Refreshes the MIME database, the desktop-entry cache and the icon cache under <prefix>
# after `make install` or `make uninstall`, so the file manager sees the pack types and
# offers the app at once. The Debian package needs none of this: the dpkg triggers of the
# packages that own these caches run it. A missing tool only leaves its cache stale.
#
#   packaging/refresh-caches.sh <prefix>
set -uo pipefail
prefix=$1
[ -d "$prefix/share/mime/packages" ] && command -v update-mime-database >/dev/null &&
  update-mime-database "$prefix/share/mime"
[ -d "$prefix/share/applications" ] && command -v update-desktop-database >/dev/null &&
  update-desktop-database -q "$prefix/share/applications"
[ -d "$prefix/share/icons/hicolor" ] && command -v gtk-update-icon-cache >/dev/null &&
  gtk-update-icon-cache -q -f -t "$prefix/share/icons/hicolor"
exit 0
