#!/usr/bin/env bash
# Makes the Wine prefix of the Windows USB cases once (wineboot in the TCG
# guest is slow) and prints its folder. Wine's prefix holds a copy of every
# built-in DLL (about 700 MB); each copy becomes a link to the same file under
# /usr, which the guest shares from the host, so that the prefix fits in the
# guest's initramfs (about 9 MB).
#
#   make-wine-prefix.sh DIR
set -euo pipefail
dir=$(realpath -m "${1:?prefix folder}")  # Wine takes only an absolute prefix
mkdir -p "$(dirname "$dir")"
exec 9>"$dir.lock"
flock 9
# What the prefix holds besides Wine's defaults; a prefix made otherwise is made again.
settings="winebus: Enable SDL=0; files dated as wine.inf"
if [ "$(cat "$dir/.complete" 2>/dev/null)" = "$settings" ]; then
    echo "$dir"
    exit 0
fi
rm -rf "$dir"
export WINEPREFIX=$dir WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# A server of its own, so that a server already running elsewhere is not touched.
wineboot --init >/dev/null 2>&1
# Wine 8.0's winebus takes its SDL bus for started even when libSDL2 is
# missing, and then never starts the udev bus that reaches hidraw devices.
wine reg add 'HKLM\System\CurrentControlSet\Services\winebus' /v 'Enable SDL' /t REG_DWORD /d 0 /f >/dev/null 2>&1
wineserver --wait
grep -q '"Enable SDL"=dword:00000000' "$dir/system.reg" || { echo "make-wine-prefix: the winebus setting did not stick" >&2; exit 1; }
builtins=(/usr/lib/x86_64-linux-gnu/wine/x86_64-windows /usr/share/wine/nls)
find "$dir/drive_c/windows" -type f -print0 | while IFS= read -r -d '' file; do
    for folder in "${builtins[@]}"; do
        if [ -f "$folder/${file##*/}" ] && cmp -s "$file" "$folder/${file##*/}"; then
            ln -sf "$folder/${file##*/}" "$file"
            break
        fi
    done
done
# Wine 8.0's wineboot crashed in the guest (a page fault, its services never
# started, so no device) whenever the prefix's files were minutes old, and
# not when they were hours old; dated as Wine's own files, it starts every time.
find "$dir" -exec touch -h -r /usr/share/wine/wine.inf {} +
echo "$settings" > "$dir/.complete"
echo "$dir"
