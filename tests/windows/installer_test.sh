#!/usr/bin/env bash
# tests/windows/installer_test.sh SETUP_EXE DECOY_DLL SCREENSHOT
# The installer as a Windows user runs it, in a fresh Wine prefix: a silent
# install into Program Files with its Start-menu entry and its Add/Remove
# Programs entry; the installed programs name the installer's version; the
# installed console runs on a virtual X display (tests/windows/console_window.sh, which saves
# SCREENSHOT), and so does the pin view on the demonstration board
# (tests/windows/pins_window.sh, windows-pins.png beside it); the install folder is on the user's PATH and zeqjtag runs from
# there; a silent uninstall leaves no file, menu entry, registry key or PATH
# entry, and the user's other PATH entries as they were.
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

# The user's PATH (HKCU\Environment) as `reg query` shows it, empty when unset.
user_path() {
    wine reg query 'HKCU\Environment' /v Path 2>/dev/null | tr -d '\r' |
        sed -n 's/^ *Path *REG_EXPAND_SZ *//p; s/^ *Path *REG_SZ *//p'
}
# An entry of the user's own, there before the install.
own_path='C:\tools\bin'
wine reg add 'HKCU\Environment' /v Path /t REG_EXPAND_SZ /d "$own_path" /f >/dev/null

echo "== silent install"
wine "$setup" /S
wineserver -w
for file in zeqjtag-console.exe zeqjtag-pins.exe share/zeqjtag/demo/pins-demo.json zeqjtag.exe ZEQJTAG.DLL zeqjtag-rbb-server.exe share/zeqjtag/parts.json \
            share/zeqjtag/jep106.tsv Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll platforms/qwindows.dll uninstall.exe; do
    [ -f "$folder/$file" ] || { echo "not installed: $file"; exit 1; }
done
[ -f "$menu/ZEQJTAG bench console.lnk" ] || { echo "no Start-menu entry"; exit 1; }
[ -f "$menu/ZEQJTAG pins.lnk" ] || { echo "no Start-menu entry for the pin view"; exit 1; }
uninstall=$(wine reg query "$key" /v UninstallString | tr -d '\r') || true
grep -q 'uninstall.exe' <<<"$uninstall" ||
    { echo "no Add/Remove Programs entry"; exit 1; }
echo "installed: $(cd "$folder" && find . -type f | wc -l) files"

echo "== the installed programs"
version=$(basename "$setup" | sed -n 's/^zeqjtag-setup-\(.*\)-x86_64\.exe$/\1/p')
wine "$folder/zeqjtag-rbb-server.exe" --version </dev/null | tr -d '\r' | grep -x "zeqjtag-rbb-server $version"
wine "$folder/zeqjtag-console.exe" --version </dev/null | tr -d '\r' | grep -x "zeqjtag-console $version"
"$here/console_window.sh" "$folder" "$decoy" "$screenshot"
"$here/pins_window.sh" "$folder" "$(dirname "$screenshot")/windows-pins.png"

echo "== zeqjtag on the user's PATH"
installed_path=$(user_path)
echo "PATH: $installed_path"
[ "$installed_path" = "$own_path;C:\Program Files\ZEQJTAG" ] || { echo "the install folder is not on PATH"; exit 1; }
# By its bare name, from another folder, as a command prompt opened after the
# install finds it; the chain's parts named from the installed share\zeqjtag.
zeq() { (cd "$work" && wine cmd /c zeqjtag "$@" </dev/null | tr -d '\r'); }
zeq --version | grep -x "zeqjtag $version"
zeq list | tee "$work/list.txt"
grep -q "^1 *ZW4402D B *274$" "$work/list.txt" || { echo "zeqjtag list does not list the adapters"; exit 1; }
ZEQJTAG_SIM_CONFIG= zeq -a "ZW4402D B" --init openocd chain | tee "$work/chain.txt"
grep -q "0x0362D093  Xilinx .*XC7A35T (Artix-7)" "$work/chain.txt" ||
    { echo "zeqjtag chain does not name the parts from the installed data"; exit 1; }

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
if [ "$(user_path)" != "$own_path" ]; then
    echo "the user's PATH is not as before the install: $(user_path)"
    exit 1
fi
echo "The installer installs, runs and uninstalls cleanly"
