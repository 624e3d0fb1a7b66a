#!/usr/bin/env bash
# Builds the Debian package build-deb/orelune_VERSION_ARCH.deb, checks it with lintian,
# installs it into a throw-away root, runs the installed programs from there and
# purges it again. Installs what it needs with apt when missing, as install-deps.sh does.
# Usage: scripts/build-deb.sh
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
out=build-deb

step() { printf '\n-- %s\n' "$*"; }

sudo_cmd=()
[[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
apt_install() {
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$@"
}
missing=()
for p in build-essential dpkg-dev debhelper lintian fluid-soundfont-gm; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [[ ${#missing[@]} -gt 0 ]]; then
  "${sudo_cmd[@]}" apt-get update -q
  apt_install "${missing[@]}"
fi
# The build dependencies, as debian/control names them.
if ! unmet=$(dpkg-checkbuilddeps 2>&1); then
  # "dpkg-checkbuilddeps: error: Unmet build dependencies: a (>= 1) b" -> "a b"
  apt_install $(sed -e 's/.*Unmet build dependencies: //' -e 's/([^)]*)//g' -e 's/|//g' <<<"$unmet")
fi
scripts/fetch-font.sh

# The package's version is the project's.
version=$(sed -n 's/^project(orelune VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb_version=$(dpkg-parsechangelog -S Version)
if [[ "$version" != "$deb_version" ]]; then
  echo "debian/changelog is at $deb_version but CMakeLists.txt at $version: add a changelog entry" >&2
  exit 1
fi
arch=$(dpkg --print-architecture)
deb="$out/orelune_${version}_${arch}.deb"

# The package is built from a copy of the sources (what git tracks or would track,
# and the font), so that the build's files stay out of the work tree.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
src="$work/orelune-$version"
mkdir -p "$src/assets"
git ls-files -co --exclude-standard -z | tar --null -T - -cf - | tar -xf - -C "$src"
cp assets/RobotoMono-Regular.ttf "$src/assets/"

step "dpkg-buildpackage"
# Without network access where a private network namespace can be had.
offline=()
if unshare -n true 2>/dev/null; then offline=(unshare -n); else echo "(no private network namespace: building as is)"; fi
(cd "$src" && DEB_BUILD_OPTIONS="parallel=$(nproc)" "${offline[@]}" dpkg-buildpackage -us -uc -b >"$work/build.log" 2>&1) ||
  { tail -60 "$work/build.log"; exit 1; }
mkdir -p "$out"
rm -f "$out"/*.deb
cp "$work"/*.deb "$out/"
echo "$deb"

step "lintian"
lintian --fail-on error,warning "$deb"

step "the package's contents and dependencies"
listing=$(dpkg-deb -c "$deb" | awk '{print $6}')
# Every file that cmake --install wrote in the package build (compressed where
# debhelper compresses documentation), the font among them.
manifest=$(cat "$src"/obj-*/install_manifest.txt)
grep -qx "/usr/share/orelune/assets/RobotoMono-Regular.ttf" <<<"$manifest" || { echo "no font installed" >&2; exit 1; }
while read -r f; do
  grep -qxF ".$f" <<<"$listing" || grep -qxF ".$f.gz" <<<"$listing" || { echo "the package lacks $f" >&2; exit 1; }
done <<<"$manifest"
grep -qxF ./usr/share/doc/orelune/copyright <<<"$listing" || { echo "the package lacks its copyright" >&2; exit 1; }
[[ $(dpkg-deb -f "$deb" Recommends) == *fluid-soundfont-gm* ]] || { echo "fluid-soundfont-gm is not recommended" >&2; exit 1; }
# Every library the programs link is depended on: apt would install the package here.
"${sudo_cmd[@]}" apt-get install --simulate -q "./$deb" | grep -q "^Inst orelune " ||
  { echo "the package's dependencies cannot be met:" >&2; "${sudo_cmd[@]}" apt-get install --simulate "./$deb" >&2; exit 1; }

step "install into a throw-away root, run, purge"
root="$work/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
# The root holds no libraries: the dependencies were checked against this machine above.
dpkg --root="$root" --force-depends --force-not-root --install "$deb" >"$work/dpkg.log" 2>&1 ||
  { cat "$work/dpkg.log"; exit 1; }
# The menu entry as the desktop's tools read it.
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/usr/share/applications/orelune.desktop"
fi
"$root/usr/bin/orelune" --version | grep -qx "orelune $version" ||
  { echo "orelune --version printed: $("$root/usr/bin/orelune" --version)" >&2; exit 1; }
# A song of two notes, rendered with the installed settings' SoundFont; the installed
# program keeps its data tree in the (throw-away) XDG_DATA_HOME, which holds no
# settings file yet (orelune makes it on its first start; the tool says it is missing).
python3 - "$work/tune.orel" <<'EOF'
import json, sys, zlib
events = [(0, 1, 60.0, 100), (480, 1, 64.0, 100), (960, 0, 0, 0)]
song = {"Title": "", "Keymap": None, "MidiMode": 0, "Tracks": [{"Channel": 0, "Events": [
    {"Tick": t, "Type": ty, "FloatData": f, "ByteData1": b} for t, ty, f, b in events]}]}
open(sys.argv[1], "wb").write(zlib.compress((json.dumps(song) + "\n").encode()))
EOF
(cd "$work" && HOME="$work/home" XDG_DATA_HOME="$work/home/data" "$root/usr/bin/orelune-tool" render tune.orel tune.wav)
python3 - "$work/tune.wav" <<'EOF'
import sys, wave
with wave.open(sys.argv[1]) as w:
    frames = w.readframes(w.getnframes())
    assert (w.getnchannels(), w.getframerate()) == (2, 48000), (w.getnchannels(), w.getframerate())
    assert w.getnframes() > 48000 and max(frames) > 0, "the render is silent or short"
EOF
dpkg --root="$root" --force-not-root --purge orelune >/dev/null
left=$(cd "$root" && find . -mindepth 1 -path ./var -prune -o -print)
[[ -z "$left" ]] || { echo "the purge left these behind:" >&2; echo "$left" >&2; exit 1; }
echo "installed, ran and purged $deb"
