#!/usr/bin/env bash
# Tries the game on a clean Debian system: a minimal root made with
# debootstrap, entered with chroot. Needs root and the network to the mirror
# this machine's apt uses.
#
#   packaging/test-deb.sh [--deb FILE] [--base DIR] [--play-sh] [--test-sh] [--cpus N] [--keep]
#
# By default it builds the .deb (build/package), installs it in a fresh copy
# of the root with apt, plays a scripted mission from the installed files as
# an ordinary user and prints its report, and starts the windowed game on
# SDL's dummy video driver. --play-sh and --test-sh also run ./play.sh and
# ./test.sh from a fresh clone, each in a fresh copy of the root with nothing
# installed beforehand, and time them. --base DIR keeps the debootstrapped
# root in DIR for the next run (made there when missing); --keep leaves the
# copies in place to look at; --cpus N keeps the builds to N processors (the
# scripts build on as many as nproc reports).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

deb="" base="" keep=0 play=0 test=0 cpus=""
while [ $# -gt 0 ]; do
  case $1 in
    --deb) deb=$(realpath "$2"); shift 2 ;;
    --base) base=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    --cpus) cpus=$2; shift 2 ;;
    --play-sh) play=1; shift ;;
    --test-sh) test=1; shift ;;
    *) echo "usage: $0 [--deb FILE] [--base DIR] [--play-sh] [--test-sh] [--cpus N] [--keep]" >&2; exit 2 ;;
  esac
done
[ "$(id -u)" -eq 0 ] || { echo "$0: needs root (debootstrap, mount, chroot)" >&2; exit 2; }
command -v debootstrap >/dev/null || { echo "$0: no debootstrap (apt-get install debootstrap)" >&2; exit 2; }
pin=()
if [ -n "$cpus" ]; then
  [[ $cpus =~ ^[1-9][0-9]*$ ]] || { echo "$0: --cpus: '$cpus' is not a whole number from 1" >&2; exit 2; }
  pin=(taskset -c "0-$((cpus - 1))")
fi

work=$(mktemp -d /var/tmp/starvane-root-XXXXXX)
mounted=()
cleanup() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" 2>/dev/null || true; done
  if [ $keep -eq 0 ]; then rm -rf "$work"; else echo "== kept $work"; fi
}
trap cleanup EXIT

stamp() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(stamp)" 'BEGIN { printf "%.0f s", b - a }'; }

# The suite and mirror of this machine (sources.list or deb822 .sources).
suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
mirror=""
if [ -r /etc/apt/sources.list ]; then
  mirror=$(awk -v s="$suite" '$1 == "deb" { i = 2; if ($2 ~ /^\[/) while ($i !~ /\]$/) i++; if ($2 ~ /^\[/) i++;
                                             if ($(i + 1) == s) { print $i; exit } }' /etc/apt/sources.list)
fi
if [ -z "$mirror" ]; then
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -r "$f" ] || continue
    mirror=$(awk -v s="$suite" '
      function flush() { if (types ~ /(^| )deb( |$)/ && (" " suites " ") ~ (" " s " ") && uri != "" && found == "") found = uri
                         types = suites = uri = "" }
      /^[ \t]*$/ { flush(); next }
      tolower($1) == "types:" { types = substr($0, index($0, ":") + 1) }
      tolower($1) == "suites:" { suites = substr($0, index($0, ":") + 2) }
      tolower($1) == "uris:" { uri = $2 }
      END { flush(); print found }' "$f")
    [ -n "$mirror" ] && break
  done
fi
[ -n "$suite" ] && [ -n "$mirror" ] || { echo "$0: no Debian mirror for '$suite' in /etc/apt" >&2; exit 1; }

# The minimal root, made once.
if [ -z "$base" ]; then base=$work/base; fi
if [ ! -f "$base/etc/debian_version" ]; then
  echo "== debootstrap $suite from $mirror into $base"
  t=$(stamp)
  debootstrap --variant=minbase "$suite" "$base" "$mirror" >"$work/debootstrap.log" 2>&1 ||
    { tail -20 "$work/debootstrap.log"; exit 1; }
  echo "== minimal root made in $(since "$t") ($(du -sh "$base" | cut -f1))"
fi

fresh_root() { # name: a copy of the minimal root, ready to chroot into, in $root
  root=$work/$1
  rm -rf "$root"
  cp -a "$base" "$root"
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  mount -t proc proc "$root/proc" && mounted+=("$root/proc")
  mount --bind /dev "$root/dev" && mounted+=("$root/dev")
  mount -t tmpfs tmpfs "$root/dev/shm" && mounted+=("$root/dev/shm")
  mount -t devpts devpts "$root/dev/pts" -o newinstance,ptmxmode=0666 && mounted+=("$root/dev/pts")
}

in_root() { # root, command...: runs a shell command inside the root
  local root=$1; shift
  "${pin[@]}" chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive /bin/bash -c "$*"
}

status=0

# ---------------------------------------------------------------- the .deb --
if [ -z "$deb" ]; then
  echo "== building the package in build/package"
  cmake -S . -B build/package -DCMAKE_BUILD_TYPE=Release -DSTARVANE_TESTS=OFF -DSTARVANE_BENCH=OFF >/dev/null
  "${pin[@]}" cmake --build build/package -j "${cpus:-$(nproc 2>/dev/null || echo 2)}" >/dev/null
  (cd build/package && rm -f starvane_*.deb && cpack -G DEB >/dev/null)
  deb=$(ls build/package/starvane_*.deb)
  deb=$(realpath "$deb")
fi
echo "== package $deb"
dpkg-deb -f "$deb" Depends | sed 's/^/   Depends: /'

fresh_root deb
cp "$deb" "$root/tmp/"
mkdir -p "$root/tmp/mission"
cp tests/game/app/golden/level1_fight.replay "$root/tmp/mission/mission.replay"
cp tests/game/app/golden/level1_fight.ini "$root/tmp/mission/settings.ini"
t=$(stamp)
in_root "$root" "apt-get update -qq && apt-get install -y -qq --no-install-recommends /tmp/$(basename "$deb") >/tmp/apt.log 2>&1" ||
  { tail -20 "$root/tmp/apt.log"; exit 1; }
echo "== installed with apt in $(since "$t")"

# An ordinary user, so that a write into the installed files would fail; the
# file list is compared afterwards as well.
in_root "$root" 'useradd -m pilot && mkdir -p "/home/pilot/.config/Starvane!" &&
  cp /tmp/mission/settings.ini "/home/pilot/.config/Starvane!/" && chown -R pilot: /home/pilot /tmp/mission &&
  find /usr/share/starvane /usr/lib/starvane -printf "%p %s %T@\n" | sort >/tmp/before.txt'
in_root "$root" 'cd /tmp/mission && su pilot -c "starvane-headless --replay mission.replay \
  --report report.json --shot 700:fight.png"' || { echo "== FAILED: the mission did not run"; status=1; }
echo "== the mission's report (level 1, 1400 frames, from /usr/share/starvane):"
sed -n '1,12p;/settingsFile/p' "$root/tmp/mission/report.json" | sed 's/^/   /'
in_root "$root" 'su pilot -c "starvane-levelcheck /usr/share/starvane/1.smf /usr/share/starvane/2.smf /usr/share/starvane/3.smf" >/tmp/check.txt' ||
  { echo "== FAILED: starvane-levelcheck"; cat "$root/tmp/check.txt"; status=1; }
# The windowed game on SDL's dummy driver: it runs until the signal closes it
# the way the window's close button does, then saves the progress.
in_root "$root" 'rm -f "/home/pilot/.config/Starvane!/settings.ini"; su pilot -c "SDL_VIDEODRIVER=dummy timeout 3 starvane"; [ $? -eq 124 ]' ||
  { echo "== FAILED: the windowed game did not keep running"; status=1; }
[ -f "$root/home/pilot/.config/Starvane!/settings.ini" ] ||
  { echo "== FAILED: the windowed game saved no progress"; status=1; }
in_root "$root" 'find /usr/share/starvane /usr/lib/starvane -printf "%p %s %T@\n" | sort >/tmp/after.txt'
if ! cmp -s "$root/tmp/before.txt" "$root/tmp/after.txt"; then
  echo "== FAILED: the game wrote into its installed files:"; diff "$root/tmp/before.txt" "$root/tmp/after.txt" | head
  status=1
fi
for f in usr/share/applications/starvane.desktop usr/share/icons/hicolor/64x64/apps/starvane.png \
         usr/share/icons/hicolor/256x256/apps/starvane.png; do
  [ -f "$root/$f" ] || { echo "== FAILED: no /$f"; status=1; }
done
[ $status -eq 0 ] && echo "== the package works on a clean $suite"
cp "$root/tmp/mission/fight.png" "$work/fight.png" 2>/dev/null || true

# -------------------------------------------------- the scripts, from a clone --
clone_into() { # root
  git clone -q "$here" "$1/root/starvane"
}
if [ $play -eq 1 ]; then
  fresh_root play
  clone_into "$root"
  # No display here: the game starts on SDL's dummy driver and is closed
  # after a few seconds; the time is up to its start.
  t=$(stamp)
  in_root "$root" 'cd /root/starvane && SDL_VIDEODRIVER=dummy timeout -s TERM 900 ./play.sh >/tmp/play.log 2>&1 &
                   echo $! >/tmp/play.pid'
  log=$root/tmp/play.log packages=""
  for i in $(seq 1 1800); do
    [ -z "$packages" ] && grep -q "== configure" "$log" 2>/dev/null && packages=$(since "$t")
    grep -q "== starting the game" "$log" 2>/dev/null && break
    kill -0 "$(cat "$root/tmp/play.pid")" 2>/dev/null || break
    sleep 0.5
  done
  if grep -q "== starting the game" "$log"; then
    echo "== ./play.sh: fresh clone to the game started in $(since "$t") (the packages installed after $packages)"
    sleep 3
    # timeout passes the signal on to the game, which play.sh became.
    pid=$(cat "$root/tmp/play.pid")
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "== FAILED: the game stopped by itself"; tail -5 "$log"; status=1
    fi
    kill -TERM "$pid" 2>/dev/null || true
    for i in $(seq 1 20); do kill -0 "$pid" 2>/dev/null || break; sleep 0.5; done
    if kill -0 "$pid" 2>/dev/null; then echo "== FAILED: the game did not close"; kill -KILL "$pid"; status=1; fi
  else
    echo "== FAILED: ./play.sh"; tail -30 "$root/tmp/play.log"; status=1
  fi
fi
if [ $test -eq 1 ]; then
  fresh_root test
  clone_into "$root"
  t=$(stamp)
  if in_root "$root" 'cd /root/starvane && ./test.sh >/tmp/test.log 2>&1'; then
    echo "== ./test.sh passed on a clean root in $(since "$t")"
  else
    echo "== FAILED: ./test.sh after $(since "$t")"; status=1
    grep -E "^== |\*\*\*Failed|\(Failed\)|\(Timeout\)|Error [0-9]|error:" "$root/tmp/test.log" | sed 's/^/   /' | head -60
  fi
  grep -E "tests passed|tests failed" "$root/tmp/test.log" | sed 's/^/   /'
fi
exit $status
