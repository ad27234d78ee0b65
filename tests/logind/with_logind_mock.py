#!/usr/bin/env python3
"""Runs a command with DBUS_SYSTEM_BUS_ADDRESS at a private D-Bus daemon on
which python-dbusmock's logind template answers as logind would (Inhibit,
ListInhibitors). No real system bus is touched. Exits 77, which ctest takes
as skipped, when dbus-daemon or python-dbusmock is missing.

    with_logind_mock.py COMMAND [ARGUMENT...]
"""
import os
import shutil
import subprocess
import sys

SKIPPED = 77


def main():
    if shutil.which("dbus-daemon") is None:
        print("SKIPPED: dbus-daemon is missing (scripts/deps installs it)")
        return SKIPPED
    try:
        import dbusmock
    except ImportError:
        print(f"SKIPPED: {sys.executable} has no python-dbusmock (scripts/deps installs python3-dbusmock)")
        return SKIPPED

    bus_pid, address = dbusmock.DBusTestCase.start_dbus()
    os.environ["DBUS_SYSTEM_BUS_ADDRESS"] = address
    mock = None
    try:
        mock, _ = dbusmock.DBusTestCase.spawn_server_template("logind", {}, subprocess.DEVNULL, system_bus=True)
        return subprocess.call(sys.argv[1:])
    finally:
        if mock:
            mock.terminate()
            mock.wait()
        dbusmock.DBusTestCase.stop_dbus(bus_pid)


if __name__ == "__main__":
    sys.exit(main())
