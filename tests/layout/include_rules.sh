#!/bin/sh
# Dependencies point down: board <- eval/book <- search <- frontend/tools <-
# program; search and book are side by side (the Engine in frontend probes
# the book). The front end and the tools know nothing of each other: program/
# joins them, and frontend/main.cpp, the entry point, may include both.
# Prints every include that points the wrong way and fails when there is one.
cd "$(dirname "$0")/../.." || exit 2
status=0
check() {  # folder, folders it may include
    folder=$1
    shift
    for file in "$folder"/*.h "$folder"/*.cpp; do
        [ -e "$file" ] || continue
        [ "$file" = frontend/main.cpp ] && continue
        grep -n '^#include "' "$file" | while IFS= read -r line; do
            target=${line#*#include \"}
            target=${target%%/*}
            ok=0
            for allowed in "$@"; do [ "$target" = "$allowed" ] && ok=1; done
            [ $ok = 1 ] || echo "$file:$line"
        done
    done
}
out=$(
    check board board
    check eval board eval
    check book board eval book
    check search board eval search
    check frontend board eval book search frontend
    check tools board eval book search tools
)
if [ -n "$out" ]; then
    echo "includes against the layer order:"
    echo "$out"
    status=1
fi
exit $status
