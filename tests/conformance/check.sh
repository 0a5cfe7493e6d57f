#!/usr/bin/env bash
# The conformance tree's own test. Against the tree, through the platform build's functions and the
# real FindMatlab: an S-function in the documented form compiles, links and exports what a MEX file
# exports; each fault of the first table is refused at build time with the compiler's message; and
# the platform build, given a Matlab_ROOT_DIR of the second table, stops at configure with
# FindMatlab's message and what to set.
# Usage: tests/conformance/check.sh SOURCE_DIR WORK_DIR
set -euo pipefail
export LC_ALL=C  # the compiler's messages in ASCII, as the table writes them
source_dir=$(cd "${1:?usage: check.sh SOURCE_DIR WORK_DIR}" && pwd)
work=${2:?usage: check.sh SOURCE_DIR WORK_DIR}
rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)

# Fault rows: name | what the build must say. Each row is probe.cpp with PROBE_FAULT_<name>.
faults=(
  "no_name|S_FUNCTION_NAME must be defined before simstruc.h"
  "no_mex_header|'mexPrintf' was not declared"
  "literal_type_name|(invalid conversion from 'const char\\*' to 'char\\*'|forbids converting a string constant to 'char\\*')"
  "const_zero|invalid conversion from 'const void\\*' to 'void\\*'"
  "const_dims|invalid conversion from 'const DimsInfo_T\\*"
  "project_only_name|'ssHostOffers' was not declared"
  "project_only_type|'ssSimMode' was not declared"
  "later_release|'ssGetSFunctionName' was not declared"
  "generic_service|'ssCallGenericFcn' was not declared"
  "undocumented_value|static assertion failed: the function-call type id is not documented"
  "wrong_method_form|invalid conversion from 'void \\(\\*\\)\\(SimStruct\\*\\)'"
  "method_without_switch|'void mdlUpdate\\(SimStruct\\*, int_T\\)' defined but not used"
  "switch_without_method|'mdlUpdate' was not declared"
)

# Folder rows: name | the Matlab_ROOT_DIR given (none: not given) | what the configure must say.
folders=(
  "none||Could NOT find Matlab.*none was given.*-DMatlab_ROOT_DIR=<folder>"
  "missing|$work/no-such-folder|Could NOT find Matlab.*no-such-folder does not exist.*Set Matlab_ROOT_DIR"
  "empty|$work/empty|Could NOT find Matlab \\(missing:.*empty is not a platform folder.*Set Matlab_ROOT_DIR"
  "no_version|$work/root-without-version|gave no usable version.*Set Matlab_ROOT_DIR"
)

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cmake=${CMAKE:-cmake}
"$source_dir/tests/conformance/make-tree.sh" "$work/root"
names=()
for row in "${faults[@]}"; do names+=("${row%%|*}"); done
list=$(IFS=';'; echo "${names[*]}")
if ! "$cmake" -S "$source_dir/tests/conformance/probe" -B "$work/probe" -G Ninja \
     -DZORVA_SOURCE_DIR="$source_dir" -DMatlab_ROOT_DIR="$work/root" "-DPROBE_FAULTS=$list" \
     > "$work/configure.log" 2>&1; then
  cat "$work/configure.log"
  echo "FAIL: the probe project does not configure against the conformance tree"
  exit 1
fi

# The documented form builds, and exports exactly the entry points.
if "$cmake" --build "$work/probe" > "$work/build.log" 2>&1; then
  expect_exports() {
    local module=$1 expected=$2 actual
    actual=$(nm -D --defined-only "$work/probe/$module.mexa64" | awk '$2 ~ /^[TDBRW]$/ {print $3}' | sort | tr '\n' ' ')
    [[ "$actual" == "$expected" ]] || fail "$module.mexa64 exports '$actual', expected '$expected'"
    ! ldd -r "$work/probe/$module.mexa64" 2>&1 | grep -q "undefined symbol" \
      || fail "$module.mexa64 uses symbols nothing provides"
  }
  expect_exports probe "mexFunction mexfilerequiredapiversion "
  expect_exports probe_older "mexFunction "
else
  cat "$work/build.log"
  fail "the documented-form S-function does not build against the conformance tree"
fi

# Each fault is refused, with its message.
for row in "${faults[@]}"; do
  name=${row%%|*}
  pattern=${row#*|}
  if "$cmake" --build "$work/probe" --target "fault_$name" > "$work/fault_$name.log" 2>&1; then
    fail "fault $name built against the conformance tree"
  elif ! grep -Eq -- "$pattern" "$work/fault_$name.log"; then
    grep -E "error:|warning:" "$work/fault_$name.log" | head -5
    fail "fault $name was refused, but not with /$pattern/"
  else
    echo "refused as it must be: $name"
  fi
done

# Each unusable folder stops the platform build at configure. PATH holds only the system's folders,
# so that FindMatlab, given no folder, finds no platform of the machine's.
mkdir -p "$work/empty"
cp -R -p "$work/root" "$work/root-without-version"
rm "$work/root-without-version/bin/matlab"
for row in "${folders[@]}"; do
  IFS='|' read -r name folder pattern <<< "$row"
  args=(-S "$source_dir" -B "$work/folder_$name" -G Ninja -DZORVA_PLATFORM_BUILD=ON)
  [[ -n "$folder" ]] && args+=("-DMatlab_ROOT_DIR=$folder")
  if PATH=/usr/bin:/bin "$cmake" "${args[@]}" > "$work/folder_$name.log" 2>&1; then
    fail "folder $name: the platform build configured"
  elif ! tr -s '\n ' '  ' < "$work/folder_$name.log" | grep -Eq -- "$pattern"; then
    grep -E -A4 "Could NOT|Error" "$work/folder_$name.log" | head -12
    fail "folder $name: configure stopped, but not with /$pattern/"
  else
    echo "stopped at configure as it must be: $name"
  fi
done

if ((failures)); then
  echo "$failures conformance check(s) failed"
  exit 1
fi
echo "conformance tree: the documented form builds and exports its entry points;" \
     "${#faults[@]} faults refused; ${#folders[@]} unusable folders stop at configure"
