#!/bin/sh
# Prepares the updater's demo in the program folder: "update.ini" pointing
# at the local web service's update list, and, when the folder has none yet,
# "update.xml" naming every file of the service's update folder but those in
# its Chinese-named sub-folder "资料", so that the updater finds them to
# update (at the trainer's start, and under "检查新版本"). Once the update is
# installed, its update.sh has recorded the files in update.xml and the
# demo is not offered again; until then it is, at every start.
# Usage: tools/update-demo.sh BUILD_DIR UPDATE_DIR LIST_URL
#   BUILD_DIR   the build folder (its program/ folder and scramble tool)
#   UPDATE_DIR  the service's update folder (the built-in seed's when the
#               service has not made its own yet)
#   LIST_URL    the service's "/update/list"
set -eu
build=$1
updates=$2
url=$3
here=$(cd "$(dirname "$0")/.." && pwd)
program=$build/program
scramble=$(cd "$build" && pwd)/tools/scramble/scramble
[ -d "$updates" ] || updates=$here/platform/webservice/seed/update

# Enciphered with the scrambler key of the program folder's config.ini.
enc() { (cd "$program" && "$scramble" encodekey "$1"); }
{
    printf '[UPDATEINFO]\n'
    printf 'CheckFileUrl=%s\n' "$(enc "$url")"
    printf 'TempDir=%s\n' "$(enc temp)"
    printf '\n[APPLICATION]\n'
    printf 'Name=%s\n' "$(enc 慧眸达速读记忆训练系统)"
    printf 'ProcessName=%s\n' "$(enc Redudade)"
} > "$program/update.ini"

# The updater's own record of what is installed is never overwritten.
[ -e "$program/update.xml" ] && exit 0

# "stamp|path" records in GBK, separated by U+001E; the stamp is the
# service's (the first sixteen hex digits of the file's SHA-256).
(cd "$updates" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) | while IFS= read -r path; do
    case $path in 资料/*) continue ;; esac
    printf '%s|%s\n' "$(sha256sum < "$updates/$path" | cut -c1-16)" "$path"
done | awk '{ printf "%s%s", (NR > 1 ? "\036" : ""), $0 }' | iconv -f UTF-8 -t GBK > "$program/update.xml"
