# Sourced by play.sh and test.sh: installs the Debian packages that are missing.

# What the game needs to build and run (play.sh).
STARVANE_GAME_PACKAGES=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libpng-dev fonts-liberation2
)

# What the tests and benchmarks add (test.sh installs both lists). xvfb-run
# needs xauth, which xvfb only recommends, and recommendations are not
# installed; libx11-dev usually comes with libsdl2-dev, but x11_close uses it
# directly; python3 runs the level script in its test; test.sh builds with
# clang as well as gcc.
STARVANE_TEST_PACKAGES=(
  clang
  libgtest-dev libgmock-dev libbenchmark-dev libpixman-1-dev libx11-dev
  xvfb xauth xdotool python3
)

ensure_packages() {
  local missing=()
  local p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    echo "== packages: all present"
    return 0
  fi
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "== packages missing: ${missing[*]}; install them as root (apt-get install ${missing[*]}) or install sudo" >&2
      return 1
    fi
    sudo=(sudo)
  fi
  echo "== packages: installing ${missing[*]}"
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}
