#!/usr/bin/env bash
# man_pages.sh DOC: every manual page in DOC formats without a warning from
# man and groff, and every page one names (.BR name (n)) is in DOC too, or
# is OpenOCD's own. Exit 77 (skipped) without man.
set -euo pipefail
doc=$1
command -v man >/dev/null || { echo "man is not installed"; exit 77; }
status=0
for page in "$doc"/*.[1-8]; do
    warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || warnings="man failed: $warnings"
    [ -z "$warnings" ] || { echo "$page: $warnings"; status=1; }
    while read -r name section; do
        [ -f "$doc/$name.$section" ] || [ "$name" = openocd ] ||
            { echo "$page names $name($section), which $doc lacks"; status=1; }
    done < <(grep -oE '^\.BR [a-z0-9-]+ \([0-9]\)' "$page" | sed -E 's/^\.BR ([a-z0-9-]+) \(([0-9])\).*/\1 \2/')
done
[ "$status" -ne 0 ] || echo "$(ls "$doc"/*.[1-8] | wc -l) manual pages format cleanly and name only each other"
exit "$status"
