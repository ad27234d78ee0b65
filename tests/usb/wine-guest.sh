#!/bin/busybox sh
# In the guest of the Windows cases: Wine in a chroot on a tmpfs, over the
# host's /usr (shared read-only over 9p as "usr"), reaching the gadget
# devices through its own HID stack (hid.dll -> hidclass -> winebus -> hidraw).
#
#   wine-guest.sh setup            the chroot, udevd, the Wine prefix made on
#                                  the host, the program in a tmpfs folder
#   wine-guest.sh run NAME EXE ARGS..
#                                  EXE (kt7-flash.exe, kt7-usb-probe.exe) with
#                                  ARGS there; its output (without carriage
#                                  returns) in /out/NAME.log, its time in
#                                  /out/times.log; exits as it did
#
# The stage holds the programs, the test stand-in cfgmgr32.dll, the packages,
# wine-prefix/ and wine-etc/ (see run-case.sh).
root=/wine
folder=/tmp/kt7              # the program's folder, in the chroot
uptime_s() { cut -d' ' -f1 /proc/uptime; }

in_root() {
    chroot "$root" /usr/bin/env -i PATH=/usr/bin HOME=/root LC_ALL=C.UTF-8 \
        WINEPREFIX=/root/prefix WINESERVER=/usr/lib/wine/wineserver64 WINEDEBUG=-all \
        WINEDLLOVERRIDES="cfgmgr32=n;mscoree,mshtml=" "$@"
}

case $1 in
setup)
    set -e
    t0=$(uptime_s)
    mkdir -p "$root"
    mount -t tmpfs -o size=512m tmpfs "$root"
    mkdir -p "$root/usr" "$root/dev" "$root/proc" "$root/sys" "$root/run" "$root/tmp" "$root/root" "$root$folder"
    mount -t 9p -o trans=virtio,version=9p2000.L,ro,cache=loose,msize=262144 usr "$root/usr"
    for d in bin lib lib64 sbin; do ln -s "usr/$d" "$root/$d"; done
    cp -a /kt7/wine-etc "$root/etc"
    mount -o bind /dev "$root/dev"
    mount -t proc proc "$root/proc"
    mount -t sysfs sys "$root/sys"
    mount -t tmpfs tmpfs "$root/run"
    chmod 1777 "$root/tmp"
    cp -a /kt7/wine-prefix "$root/root/prefix"
    # Run from the 9p share, the program crashed at start.
    for f in /kt7/*.exe /kt7/*.dll /kt7/*.dat /kt7/*.bin; do [ -f "$f" ] && cp "$f" "$root$folder/"; done
    # Without udevd, winebus's own watcher takes a device that comes back
    # after the reset for a duplicate of the one that left.
    in_root /usr/lib/systemd/systemd-udevd --daemon
    in_root /usr/bin/udevadm trigger --action=add --subsystem-match=hidraw --subsystem-match=hid --subsystem-match=usb
    in_root /usr/bin/udevadm settle --timeout=60 || true
    t1=$(uptime_s)
    # One server for every program, and the prefix's services started once.
    # Wine 8.0's start sometimes crashes in this guest (a page fault, more
    # often on a busy host); its services then never start and no device
    # shows. A crashed start is started again with a new server.
    tries=0
    while [ $tries -lt 3 ]; do
        tries=$((tries + 1))
        in_root /usr/lib/wine/wineserver64 -p
        in_root /usr/lib/wine/wine64 wineboot > /out/wine-start.log 2>&1 || true
        grep -q 'Unhandled' /out/wine-start.log || break
        cat /out/wine-start.log >> /out/wine-start-crashed.log
        in_root /usr/lib/wine/wineserver64 -k || true
        in_root /usr/lib/wine/wineserver64 -w || true
    done
    t2=$(uptime_s)
    awk -v a="$t0" -v b="$t1" -v c="$t2" -v n="$tries" \
        'BEGIN { printf "setup=%.1f wine-start=%.1f starts=%d\n", b - a, c - b, n }' >> /out/times.log
    ;;
run)
    name=$2
    shift 2
    t0=$(uptime_s)
    status=0
    in_root /bin/sh -c 'cd "$0" && exe=$1 && shift && exec /usr/lib/wine/wine64 "./$exe" "$@"' "$folder" "$@" \
        > /out/"$name".raw 2>&1 || status=$?
    t1=$(uptime_s)
    tr -d '\r' < /out/"$name".raw > /out/"$name".log
    rm -f /out/"$name".raw
    cat /out/"$name".log
    awk -v n="$name" -v a="$t0" -v b="$t1" -v s="$status" 'BEGIN { printf "%s=%.1f exit=%d\n", n, b - a, s }' >> /out/times.log
    exit $status
    ;;
*)
    echo "wine-guest.sh: setup | run NAME ARGS.." >&2
    exit 2
    ;;
esac
