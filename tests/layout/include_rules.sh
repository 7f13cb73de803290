#!/bin/sh
# Dependencies point down: board <- eval/book <- search <- frontend/tools;
# search and book are side by side (the Engine in frontend probes the book).
# Prints every include that points the wrong way and fails when there is one.
cd "$(dirname "$0")/../.." || exit 2
status=0
check() {  # folder, folders it may include
    folder=$1
    shift
    for file in "$folder"/*.h "$folder"/*.cpp; do
        [ -e "$file" ] || continue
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
)
if [ -n "$out" ]; then
    echo "includes against the layer order:"
    echo "$out"
    status=1
fi
exit $status
