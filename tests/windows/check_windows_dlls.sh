#!/usr/bin/env bash
# check_windows_dlls.sh TRIPLE BIN_DIR SUFFIX EXPECTED_EXPORTS CLIENT_FUNCTIONS
# Reads vx_java<SUFFIX>.dll and vx<SUFFIX>.dll in BIN_DIR with the mingw
# binutils of TRIPLE: the bridge exports exactly EXPECTED_EXPORTS, imports the
# client functions from its client library by their undecorated names, and
# otherwise only Windows' own DLLs, and runs no code of its own at load or
# exit; the client library imports only Windows' own DLLs.
set -u
triple=$1 bin=$2 suffix=$3 expected=$4 client_functions=$5
bridge=$bin/vx_java$suffix.dll client=vx$suffix.dll
status=0
fail() { echo "$*"; status=1; }

dump=$("$triple-objdump" -p "$bridge") || exit 1
client_dump=$("$triple-objdump" -p "$bin/$client") || exit 1

# objdump -p lists the export names as "\t[ordinal] name" after this heading.
exports_of() { sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n 's/^\t\[ *[0-9]*\] //p' | sort; }
# The imported DLLs, and the names imported from one of them.
dlls_of() { sed -n 's/^\tDLL Name: //p' | sort; }
imports_from() { awk -v dll="$1" '/^\tDLL Name: /{on=($3==dll); next} on && /^\t[0-9a-f]+\t/{print $3} on && /^$/{on=0}' | sort; }

if ! diff <(sort "$expected") <(exports_of <<<"$dump"); then
  fail "exports of $bridge differ from $expected (< expected, > actual)"
fi

allowed="KERNEL32.dll msvcrt.dll $client"
for dll in $(dlls_of <<<"$dump"); do
  [[ " $allowed " == *" $dll "* ]] || fail "$bridge imports $dll; allowed: $allowed"
done
dlls_of <<<"$dump" | grep -qx "$client" || fail "$bridge does not import $client"
if ! diff <(sort "$client_functions") <(imports_from "$client" <<<"$dump"); then
  fail "$bridge imports other names from $client than $client_functions (< expected, > actual)"
fi

for dll in $(dlls_of <<<"$client_dump"); do
  [[ " KERNEL32.dll msvcrt.dll " == *" $dll "* ]] || fail "$client imports $dll; allowed: KERNEL32.dll msvcrt.dll"
done
decorated=$(exports_of <<<"$client_dump" | grep -e '@' -e '^_')
[ -z "$decorated" ] || fail "$client exports decorated names: $(echo $decorated)"

# Nothing may run at load or exit: no static initialisers or destructors.
if "$triple-nm" "$bridge" | grep -q -e '_GLOBAL__sub_I' -e '_GLOBAL__sub_D'; then
  fail "$bridge runs code at load or exit: $("$triple-nm" "$bridge" | grep -e '_GLOBAL__sub_I' -e '_GLOBAL__sub_D')"
fi

[ $status = 0 ] && echo "$bridge: $(wc -l <"$expected") exports as expected; imports $(dlls_of <<<"$dump" | xargs)"
exit $status
