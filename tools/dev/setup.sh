# Shared set-up for the repository's entry scripts (sourced, not run).

# Debian packages the build and the tests need.
OSTREL_PACKAGES=(
  cmake ninja-build g++ clang libclang-rt-14-dev pkg-config
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libssl-dev libffi-dev libzip-dev libbz2-dev liblzma-dev
  zip bzip2 xz-utils
  qt6-base-dev qt6-image-formats-plugins fonts-dejavu-core xvfb xauth imagemagick
  libcurl4-openssl-dev libsqlite3-dev python3-pyftpdlib openssl iproute2 procps
)

ostrel_install_packages() {
  local missing=()
  for p in "${OSTREL_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing missing packages: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo=sudo
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
  fi
}

# ostrel_configure BUILD_DIR [cmake args...]: configures once, later runs only rebuild.
ostrel_configure() {
  local dir=$1; shift
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$here" -B "$dir" -G Ninja "$@"
  else
    cmake "$dir" "$@" >/dev/null
  fi
}
