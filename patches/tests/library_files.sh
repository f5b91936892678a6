#!/usr/bin/env bash
# The delivered patch libraries are what the runner loads: ELF shared objects for the target
# machine that export exactly its two entry points and nothing else.
#   library_files.sh PATCH_DIR MACHINE        (MACHINE as `file` names it, e.g. "ARM aarch64")
set -uo pipefail
dir="$1" machine="$2"
shopt -s nullglob
libraries=("$dir"/libvorngen.*.so)
if [ ${#libraries[@]} -eq 0 ]; then
  echo "no patch library in $dir"
  exit 1
fi
expected=$'GetPatcherFactoryFunction\nSetLogger'
failures=0
for lib in "${libraries[@]}"; do
  name="$(basename "$lib")"
  kind="$(file -bL "$lib")"
  exports="$(nm -D --defined-only "$lib" | awk '{print $NF}' | sort)"
  if [[ "$kind" != "ELF 64-bit LSB shared object, $machine,"* ]]; then
    echo "FAIL $name: $kind"
    failures=$((failures + 1))
  elif [ "$exports" != "$expected" ]; then
    echo "FAIL $name exports:" $exports
    failures=$((failures + 1))
  else
    echo "ok $name: ${kind%%, version*}; exports" $exports
  fi
done
echo "${#libraries[@]} libraries, $failures failed"
[ "$failures" -eq 0 ]
