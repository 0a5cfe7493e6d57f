# Sourced by the set-up scripts: the Debian packages each build needs, and `install_missing
# PACKAGE...`, which installs those of the list that are not installed yet (apt-get update first;
# sudo when not root). Another apt run on the machine holds the lock for a while: wait for it
# instead of failing.

# zorva-host, the host runtime and the modules (scripts/demo.sh).
demo_packages=(cmake ninja-build g++ nlohmann-json3-dev libcli11-dev)
# The test suite and the benchmarks besides (scripts/setup.sh, scripts/test.sh).
test_packages=("${demo_packages[@]}" libgtest-dev libgmock-dev libbenchmark-dev)

install_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  echo "installing: ${missing[*]}" >&2
  local sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get -o DPkg::Lock::Timeout=600 update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get -o DPkg::Lock::Timeout=600 install -y -qq "${missing[@]}"
}
