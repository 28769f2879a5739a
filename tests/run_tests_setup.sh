#!/bin/sh
# run_tests_setup.sh SOURCE_DIR: how tools/run-tests sets up a machine, with
# apt-get, dpkg, dpkg-query, id, sudo, the cross compiler, Wine and cmake
# replaced by stubs that write down what they are asked; cmake stops the
# script (exit 3) where the build would begin.
src=$1
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/repo/tools" "$work/bin"
cp "$src/tools/run-tests" "$src/tools/packages.txt" "$work/repo/tools/"
log=$work/log
stub() { printf '#!/bin/sh\n%s\n' "$2" >"$work/bin/$1"; chmod +x "$work/bin/$1"; }
# MISSING: the packages that are not installed; FOREIGN: dpkg's foreign
# architectures; USER_ID: what id -u says; SUDO_OK=1: sudo works unasked.
stub dpkg-query 'for last; do :; done
case " $MISSING " in *" $last "*) exit 1 ;; esac
printf "ii "'
stub dpkg 'if [ "$1" = --print-foreign-architectures ]; then
  [ -n "$FOREIGN" ] && echo "$FOREIGN"; exit 0; fi
echo "dpkg $*" >>"$LOG"'
stub apt-get 'echo "apt-get $*" >>"$LOG"'
stub id 'echo "$USER_ID"'
stub sudo 'if [ "$SUDO_OK" != 1 ]; then exit 1; fi
[ "$1 $2" = "-n true" ] && exit 0
echo "sudo $*" >>"$LOG"'
stub cmake 'echo "cmake $*" >>"$LOG"; exit 3'
for tool in i686-w64-mingw32-g++-posix wine wineserver; do stub $tool 'exit 0'; done
# Nothing else of this machine's: only the plain tools the script uses.
mkdir "$work/sys"
for tool in bash sh env dirname nproc tr grep sed cat; do
  ln -s "$(command -v $tool)" "$work/sys/$tool"
done

failures=0
# check NAME EXPECTED_EXIT [ARGS...]: runs tools/run-tests; the patterns in
# WANT must be in its standard error and log, those in SHUN must not.
check() {
  name=$1 expected=$2
  shift 2
  : >"$log"
  LOG=$log PATH="$work/bin:$work/sys" "$work/repo/tools/run-tests" "$@" \
    >"$work/out" 2>&1 </dev/null
  code=$?
  cat "$log" >>"$work/out"
  ok=1
  [ $code = "$expected" ] || { echo "$name: exit code $code, not $expected"; ok=0; }
  printf '%s\n' "$WANT" | while IFS= read -r want; do
    [ -z "$want" ] || grep -qF -- "$want" "$work/out" || echo "$name: no '$want'"
  done | grep . && ok=0
  printf '%s\n' "$SHUN" | while IFS= read -r shun; do
    [ -z "$shun" ] || ! grep -qF -- "$shun" "$work/out" || echo "$name: '$shun'"
  done | grep . && ok=0
  if [ $ok = 0 ]; then
    failures=$((failures + 1))
    sed 's/^/    /' "$work/out"
  fi
}

export MISSING FOREIGN USER_ID SUDO_OK
MISSING="lintian wine32:i386" FOREIGN="" USER_ID=0 SUDO_OK=0
WANT="installing with apt-get: lintian wine32:i386
dpkg --add-architecture i386
apt-get update -qq
--no-install-recommends -o DPkg::Lock::Timeout=600 lintian wine32:i386
cmake --preset native" SHUN="" check "root" 3

FOREIGN=i386
WANT="apt-get update -qq
lintian wine32:i386" SHUN="--add-architecture" check "root, i386 added before" 3

FOREIGN=""
WANT="installing with apt-get: lintian
cmake --preset native" SHUN="wine32
--add-architecture" check "root, --native-only" 3 --native-only

USER_ID=1000
WANT="missing: lintian wine32:i386
dpkg --add-architecture i386 && apt-get update && apt-get install -y --no-install-recommends lintian wine32:i386
tools/run-tests --native-only" SHUN="apt-get update -qq
cmake" check "no root, no sudo" 1

SUDO_OK=1
WANT="sudo dpkg --add-architecture i386
sudo apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=600 lintian wine32:i386
cmake --preset native" SHUN="" check "password-free sudo" 3

MISSING="" SUDO_OK=0
WANT="cmake --preset native" SHUN="apt-get
installing" check "nothing missing" 3

rm "$work/bin/wine"
WANT="wine is missing" SHUN="cmake" check "no Wine" 1
WANT="cmake --preset native" SHUN="" check "no Wine, --native-only" 3 --native-only

WANT="usage: tools/run-tests [--native-only]" SHUN="cmake" check "unknown switch" 2 --native

[ $failures = 0 ] && echo "tools/run-tests sets up the machine as it should"
[ $failures = 0 ]
