#!/usr/bin/env bash
# Builds Dravik as a packager does (Release, -O3, the default options: warnings are not errors), makes
# the Debian package with CPack and checks it: the files every install rule brings, the Qt libraries
# among its computed dependencies, and the programs extracted from it running an example.
# Usage: tools/package.sh [build folder, default build-release]; the package is left in that folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
build=${1:-build-release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDRAVIK_GUI=ON -DDRAVIK_SANITIZE=OFF -DDRAVIK_WERROR=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
rm -f "$build"/dravik_*.deb
(cd "$build" && cpack -G DEB >cpack.log 2>&1) || { cat "$build/cpack.log"; exit 1; }
deb=$(ls "$build"/dravik_*.deb)
echo "Built $deb"

fail() {
  echo "package check failed: $*" >&2
  exit 1
}
dpkg-deb -c "$deb" | awk '{print $NF}' >"$build/package-files.txt"
for file in usr/bin/dravik usr/bin/dravik-cli usr/share/applications/dravik.desktop \
  usr/share/mime/packages/dravik.xml usr/share/icons/hicolor/scalable/apps/dravik.svg \
  usr/share/icons/hicolor/48x48/apps/dravik.png usr/share/icons/hicolor/128x128/apps/dravik.png \
  usr/share/icons/hicolor/256x256/apps/dravik.png usr/share/man/man1/dravik.1 usr/share/man/man1/dravik-cli.1 \
  usr/share/doc/dravik/user-guide.md usr/share/dravik/examples/Dravik.dcf usr/share/dravik/examples/sum.ppr; do
  grep -qx "\./$file" "$build/package-files.txt" || fail "$file is not in the package"
done
depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6widgets6 libqt6gui6 libqt6core6 libstdc++6; do
  [[ "$depends" == *"$library"* ]] || fail "Depends lacks $library: $depends"
done

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
version=$("$root/usr/bin/dravik" --version)
[ "$version" = "$("$root/usr/bin/dravik-cli" --version | sed 's/^dravik-cli/dravik/')" ] || fail "versions differ"
(cd "$root/usr/share/dravik/examples" && "$root/usr/bin/dravik-cli" run strcpy.mpr --cycles 1000 --json) |
  python3 -c 'import json, sys; r = json.load(sys.stdin); sys.exit(r["regfile"][4] != "0000000F")' ||
  fail "the packaged dravik-cli did not copy the string of strcpy"
echo "Package checked: $version, $(wc -l <"$build/package-files.txt") entries, Depends: $depends"
