#!/usr/bin/env bash
# Holds the code to README's list of rooms: every folder with code is a room
# of the list, and a room includes only from itself and the rooms above it
# in the list (the ones below it in the house). An include names its room,
# or a folder of the includer's own room (tests' "support/...").
#
#   tests/check_includes.sh [SOURCE_DIR]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

# The rooms, bottom up: the README's "- `room/`:" lines under "## Layout".
mapfile -t rooms < <(sed -n '/^## Layout/,/^## /s/^- `\([^`]*\)\/`.*/\1/p' README.md)
if [ "${#rooms[@]}" -lt 5 ]; then
    echo "README.md: no list of rooms under ## Layout" >&2
    exit 1
fi
declare -A rank
for i in "${!rooms[@]}"; do
    rank[${rooms[$i]}]=$i
done

status=0
# Every top-level folder with code is a room.
while read -r folder; do
    if [ -z "${rank[$folder]+set}" ]; then
        echo "$folder/: holds code but is not a room of README's list" >&2
        status=1
    fi
done < <(git ls-files '*.c' '*.cpp' '*.h' | cut -d/ -f1 | sort -u | grep -v '\.')

while IFS=: read -r file line text; do
    room=${file%%/*}
    included=$(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' <<<"$text")
    target=${included%%/*}
    if [ "$target" = "$included" ]; then
        echo "$file:$line: \"$included\" names no room" >&2
        status=1
    elif [ -n "${rank[$target]+set}" ]; then
        if [ "${rank[$target]}" -gt "${rank[$room]}" ]; then
            echo "$file:$line: $room/ includes $included, from a room above it" >&2
            status=1
        fi
    elif [ ! -d "$room/$target" ]; then
        echo "$file:$line: \"$included\" names no room" >&2
        status=1
    fi
done < <(git ls-files '*.c' '*.cpp' '*.h' | grep / | xargs grep -Hn '^[[:space:]]*#[[:space:]]*include[[:space:]]*"')
if [ "$status" -eq 0 ]; then
    echo "every include comes from its own room or one below it (${#rooms[@]} rooms)"
fi
exit $status
