# The settings the scripts share, sourced by each one (after it sets ROOT, the tree's root)
# before it changes its working folder:
#   BUILD_DIR       the build folder (default: build/ of the tree)
#   ASAN_BUILD_DIR  the AddressSanitizer build of scripts/test-asan (default: build-asan/ of the tree)
#   JOBS            parallel jobs of the builds and the test runs (default: the number of processors)
# A relative folder is taken from the caller's working folder. The values are exported as
# absolute paths, so a script run by another one reads the same folders.
BUILD_DIR="$(realpath -m -s -- "${BUILD_DIR:-$ROOT/build}")"
ASAN_BUILD_DIR="$(realpath -m -s -- "${ASAN_BUILD_DIR:-$ROOT/build-asan}")"
JOBS="${JOBS:-$(nproc)}"
if ! [[ "$JOBS" =~ ^[1-9][0-9]*$ ]]; then
  echo "JOBS must be a whole number above 0, not \"$JOBS\"" >&2
  exit 2
fi
export BUILD_DIR ASAN_BUILD_DIR JOBS

# configure_build FOLDER [CMAKE-ARGUMENTS...]: configures FOLDER as every script does (Ninja,
# RelWithDebInfo), after fetching xdelta3's source when third_party/ lacks it.
configure_build() {
  local folder="$1"
  shift
  bash "$ROOT/scripts/fetch-xdelta3"
  cmake -S "$ROOT" -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
}

# configure_if_needed FOLDER: the same for a folder not configured yet; a configured one
# configures itself again when its lists change.
configure_if_needed() {
  [ -f "$1/build.ninja" ] || configure_build "$1"
}
