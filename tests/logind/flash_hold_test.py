#!/usr/bin/env python3
"""kt7-flash update as its own process, against the logind of
with_logind_mock.py: while the devices are written, logind lists one block
inhibitor for sleep:shutdown:idle per update (one per worker of
--parallel), held through a failure's end and through Ctrl-C, and none once
the run is over. Without a system bus the update goes on and its log says
so once.

    flash_hold_test.py --flash KT7_FLASH --pack KT7_PACK --work DIR
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import time
import unittest

import dbus

OURS = ("sleep:shutdown:idle", "kt7-updater", "正在升级设备，请勿关机或休眠", "block")
INTERRUPT_NOTICE = "正在完成升级"
NO_HOLD_WARNING = "WARNING: sleep and shutdown are not held off during the update"
GIVE_UP_AFTER_S = 60

options = None


def inhibitors():
    """What logind lists now: (what, who, why, mode) of each inhibitor."""
    bus = dbus.bus.BusConnection(os.environ["DBUS_SYSTEM_BUS_ADDRESS"])
    try:
        login = bus.get_object("org.freedesktop.login1", "/org/freedesktop/login1")
        listed = login.ListInhibitors(dbus_interface="org.freedesktop.login1.Manager")
        return [tuple(str(field) for field in entry[:4]) for entry in listed]
    finally:
        bus.close()


def make_package(folder):
    """A package whose areas take seconds at USB speed."""
    os.makedirs(folder)
    parts = []
    for name, size, address in (("main", 40000, "0x40010000"), ("voice", 20000, "0x40100000"),
                                ("map", 40000, "0x40200000")):
        path = os.path.join(options.work, name + ".bin")
        with open(path, "wb") as f:
            f.write(bytes((i * 7 + len(name)) & 0xFF for i in range(size)))
        parts += ["--" + name, path + "@" + address]
    subprocess.run([options.pack, "--out", os.path.join(folder, "KT7_Down.dat"), *parts, "--seed", "5"],
                   check=True, stdout=subprocess.DEVNULL)


class Run:
    """kt7-flash update on simulated devices; its standard error in a file."""

    def __init__(self, name, simulate, arguments=(), environment=None):
        self.err_path = os.path.join(options.work, name + ".err")
        env = dict(os.environ, KT7_SIMULATE=simulate, XDG_STATE_HOME=os.path.join(options.work, "state"))
        env.update(environment or {})
        with open(self.err_path, "wb") as err:
            self.process = subprocess.Popen([options.flash, "update", "-v", "--dir", options.package_folder,
                                             *arguments], stdout=subprocess.DEVNULL, stderr=err, env=env)
        self.seen = []  # what logind listed at each look while the run was on

    def err(self):
        with open(self.err_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def watch_until(self, condition):
        """Looks at logind's inhibitors until `condition` holds or the run ends."""
        give_up_at = time.monotonic() + GIVE_UP_AFTER_S
        while time.monotonic() < give_up_at:
            running = self.process.poll() is None
            if running:
                self.seen.append(inhibitors())
            if condition() or not running:
                return condition()
            time.sleep(0.01)
        return False

    def finish(self):
        self.watch_until(lambda: self.process.poll() is not None)
        return self.process.wait(timeout=GIVE_UP_AFTER_S)

    def writing(self):
        return "%完成" in self.err()


class FlashHoldTest(unittest.TestCase):
    def assertHeldWhileWritingAndReleased(self, run, exit_code, holds=1):
        code = run.finish()
        self.assertEqual(code, exit_code, run.err())
        self.assertIn([OURS] * holds, run.seen, "never seen held while the run was on")
        for listed in run.seen:
            self.assertTrue(all(entry == OURS for entry in listed), listed)
            self.assertLessEqual(len(listed), holds, listed)
        self.assertEqual(inhibitors(), [], "still held after the run")

    def test_update_is_held_while_the_device_is_written(self):
        run = Run("success", "timing=usb;reattach=0")
        self.assertTrue(run.watch_until(run.writing), run.err())
        self.assertEqual(run.seen[-1], [OURS], "not held while the pages are written")
        self.assertHeldWhileWritingAndReleased(run, 0)

    def test_failed_update_is_held_until_its_end(self):
        run = Run("failure", "timing=usb;reattach=0;unplug=0@1500")
        self.assertHeldWhileWritingAndReleased(run, 4)
        self.assertIn("升级失败", run.err())

    def test_interrupted_update_is_held_to_its_end(self):
        run = Run("interrupt", "timing=usb;reattach=0")
        self.assertTrue(run.watch_until(run.writing), run.err())
        run.process.send_signal(signal.SIGINT)
        self.assertTrue(run.watch_until(lambda: INTERRUPT_NOTICE in run.err()), run.err())
        self.assertEqual(run.seen[-1], [OURS], "let go when Ctrl-C came")
        self.assertHeldWhileWritingAndReleased(run, 0)
        self.assertIn("升级成功", run.err())

    def test_parallel_workers_hold_one_each(self):
        run = Run("parallel", "devices=2;timing=usb;reattach=0", ["--parallel"])
        self.assertHeldWhileWritingAndReleased(run, 0, holds=2)

    def test_without_a_system_bus_the_update_goes_on_and_says_so_once(self):
        missing = "unix:path=" + os.path.join(options.work, "no-bus")
        run = Run("no-bus", "devices=2;reattach=0", ["--parallel"], {"DBUS_SYSTEM_BUS_ADDRESS": missing})
        self.assertEqual(run.process.wait(timeout=GIVE_UP_AFTER_S), 0, run.err())
        self.assertEqual(run.err().count(NO_HOLD_WARNING), 1, run.err())
        self.assertEqual(run.err().count("ERROR"), 0, run.err())


def main():
    global options
    parser = argparse.ArgumentParser()
    parser.add_argument("--flash", required=True)
    parser.add_argument("--pack", required=True)
    parser.add_argument("--work", required=True)
    options, rest = parser.parse_known_args()
    shutil.rmtree(options.work, ignore_errors=True)
    os.makedirs(options.work)
    options.package_folder = os.path.join(options.work, "package")
    make_package(options.package_folder)
    unittest.main(argv=[sys.argv[0], "-v", *rest])


if __name__ == "__main__":
    main()
