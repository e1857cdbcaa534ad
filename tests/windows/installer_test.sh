#!/usr/bin/env bash
# tests/windows/installer_test.sh SETUP_EXE DECOY_DLL SCREENSHOT
# The installer as a Windows user runs it, in a fresh Wine prefix: a silent
# install into Program Files with its Start-menu entry and its Add/Remove
# Programs entry; the installed programs name the installer's version; the
# installed console runs on a virtual X display (tests/windows/console_window.sh, which saves
# SCREENSHOT); a silent uninstall leaves no file, menu entry or registry key.
set -euo pipefail
setup=$(realpath "${1:?installer}")
decoy=$(realpath "${2:?decoy ZEQJTAG.DLL}")
screenshot=${3:?screenshot file}
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d)
export WINEPREFIX=$work/prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
wineboot --init
wineserver -w

key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\ZEQJTAG'
folder="$WINEPREFIX/drive_c/Program Files/ZEQJTAG"
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/ZEQJTAG"

echo "== silent install"
wine "$setup" /S
wineserver -w
for file in zeqjtag-console.exe ZEQJTAG.DLL zeqjtag-rbb-server.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll \
            platforms/qwindows.dll uninstall.exe; do
    [ -f "$folder/$file" ] || { echo "not installed: $file"; exit 1; }
done
[ -f "$menu/ZEQJTAG bench console.lnk" ] || { echo "no Start-menu entry"; exit 1; }
wine reg query "$key" /v UninstallString | tr -d '\r' | grep -q 'uninstall.exe' ||
    { echo "no Add/Remove Programs entry"; exit 1; }
echo "installed: $(cd "$folder" && find . -type f | wc -l) files"

echo "== the installed programs"
version=$(basename "$setup" | sed -n 's/^zeqjtag-setup-\(.*\)-x86_64\.exe$/\1/p')
wine "$folder/zeqjtag-rbb-server.exe" --version </dev/null | tr -d '\r' | grep -x "zeqjtag-rbb-server $version"
wine "$folder/zeqjtag-console.exe" --version </dev/null | tr -d '\r' | grep -x "zeqjtag-console $version"
"$here/console_window.sh" "$folder" "$decoy" "$screenshot"

echo "== silent uninstall"
wine "$folder/uninstall.exe" /S
wineserver -w
if [ -e "$folder" ] || [ -e "$menu" ]; then
    echo "left behind:"
    find "$folder" "$menu" 2>/dev/null
    exit 1
fi
if wine reg query "$key" >/dev/null 2>&1; then
    echo "the Add/Remove Programs entry is left"
    exit 1
fi
echo "The installer installs, runs and uninstalls cleanly"
