#!/bin/sh
# `make run` ends quietly after quit, whose exit status (1) is the engine's
# normal end, while a program that fails otherwise still fails the command.
# Usage: make_run.sh <source dir> <directory holding quorle-18-linux-64>
src=$1
bin=$2
run() {  # $1: directory of the program; the input is "quit"
    echo quit | make --no-print-directory -C "$src" -o deps -o build64 run BIN="$1" 2>&1
}

out=$(run "$bin")
status=$?
echo "$out"
if [ $status -ne 0 ]; then echo "FAIL: make run ended with status $status after quit"; exit 1; fi
case $out in *Error*) echo "FAIL: make reported an error after quit"; exit 1;; esac
case $out in *Quorle*) ;; *) echo "FAIL: the engine did not start"; exit 1;; esac

# A stand-in program that ends with status 3: make must still fail.
fake=$(mktemp -d /tmp/quorle-make-run-XXXXXX) || exit 1
trap 'rm -rf "$fake"' EXIT
printf '#!/bin/sh\nexit 3\n' > "$fake/quorle-18-linux-64"
chmod +x "$fake/quorle-18-linux-64"
if run "$fake" >/dev/null; then echo "FAIL: make run hid a failing program"; exit 1; fi
echo "make run: ok"
