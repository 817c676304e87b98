#!/bin/sh
# The local service's hand-over script. The updater has stopped the trainer,
# downloaded the changed files into temp/ (this script among them), moved
# this script into the program folder, started it there and ended. It
# installs the downloads, records them in update.xml, removes the download
# folder and starts the trainer again.
set -u
downloads=temp
[ -d "$downloads" ] || exit 1

installed=$(mktemp) || exit 1
trap 'rm -f "$installed"' EXIT

# Each file to its place in the program folder. A new updater waits as
# Update0: the trainer puts it in place before it next starts the updater.
# The updater's hidden mark of its own folder is not a download.
find "$downloads" -type f ! -name .update-downloads | while IFS= read -r file; do
    path=${file#"$downloads"/}
    case $path in
        Update) target=Update0 ;;
        *) target=$path ;;
    esac
    mkdir -p "$(dirname "$target")" && mv -f "$file" "$target" || continue
    printf '%s|%s\n' "$(sha256sum < "$target" | cut -c1-16)" "$path" >> "$installed"
done
printf '%s|%s\n' "$(sha256sum < update.sh | cut -c1-16)" update.sh >> "$installed"

# update.xml: GBK, records "stamp|path" separated by U+001E. The installed
# files replace their old records; the stamp is the service's (the first
# sixteen hex digits of the file's SHA-256).
{
    [ -s update.xml ] && iconv -f GBK -t UTF-8 update.xml
} | awk -v installed="$installed" '
    BEGIN {
        while ((getline line < installed) > 0) {
            split(line, field, "|")
            fresh[field[2]] = 1
            added[++n] = line
        }
        RS = "\036"
    }
    {
        split($0, field, "|")
        if ($0 != "" && !(field[2] in fresh))
            kept[++k] = $0
    }
    END {
        out = ""
        for (i = 1; i <= k; ++i)
            out = out (out == "" ? "" : "\036") kept[i]
        for (i = 1; i <= n; ++i)
            out = out (out == "" ? "" : "\036") added[i]
        printf "%s", out
    }' | iconv -f UTF-8 -t GBK > update.xml.new && mv -f update.xml.new update.xml

rm -rf "$downloads"

if [ -x ./Redudade ]; then
    setsid ./Redudade > /dev/null 2>&1 < /dev/null &
fi
exit 0
