#!/usr/bin/python3
"""A stand-in for the desktop's disk service on the bus that DBUS_SYSTEM_BUS_ADDRESS names.

It offers what loop devices cannot show: a removable card reader that can be powered off,
holding a FAT card. Options make the service refuse a mount or find the card busy, make the
card's lock switch set, or make a service that does not serve: one that owns its name but never
answers, or one without objects. Method calls are logged to the file given with --log. Prints
"ready" once every object is there, then runs until it is ended.
"""
import argparse
import os
import signal
import subprocess
import sys
import time

import dbus

NAME = "org.freedesktop.UDisks2"
ROOT = "/org/freedesktop/UDisks2"
DRIVE = ROOT + "/drives/Card_Reader"
BLOCK = ROOT + "/block_devices/sdb1"
FILESYSTEM = "org.freedesktop.UDisks2.Filesystem"
MOUNT_POINT = "/media/tech/SDCARD"

parser = argparse.ArgumentParser()
parser.add_argument("--log", required=True)
parser.add_argument("--refuse-mount", default="")
parser.add_argument("--busy", default="")
parser.add_argument("--read-only", action="store_true")
parser.add_argument("--silent", action="store_true")
parser.add_argument("--no-objects", action="store_true")
options = parser.parse_args()

if options.silent:
    # The name is owned, but nothing reads what comes for it: every call waits in vain.
    silent_bus = dbus.SystemBus()
    silent_bus.request_name(NAME)
    print("ready", flush=True)
    signal.pause()

server = subprocess.Popen([sys.executable, "-m", "dbusmock", "--system", "-m", "-l", options.log,
                           NAME, ROOT, "org.freedesktop.UDisks2.Manager"])
# Ended, it ends the mock server with it, so that the next stand-in finds the name free.
# (No waiting in the handler: the main thread may be waiting for the server already.)
signal.signal(signal.SIGTERM, lambda *_: (server.terminate(), os._exit(0)))
bus = dbus.SystemBus()
for _ in range(200):
    if bus.name_has_owner(NAME):
        break
    time.sleep(0.05)

if options.no_objects:
    print("ready", flush=True)
    server.wait()
    sys.exit(0)

mock = dbus.Interface(bus.get_object(NAME, ROOT), "org.freedesktop.DBus.Mock")
mock.AddObject(DRIVE, "org.freedesktop.UDisks2.Drive",
               {"Removable": True, "MediaRemovable": True, "CanPowerOff": True,
                "Vendor": "Generic", "Model": "Card Reader", "Serial": "000000001234"},
               [("PowerOff", "a{sv}", "", "")])
mock.AddObject(BLOCK, "org.freedesktop.UDisks2.Block",
               {"Device": dbus.ByteArray(b"/dev/sdb1\0"),
                "PreferredDevice": dbus.ByteArray(b"/dev/sdb1\0"),
                "IdUUID": "4A2B-11CD", "IdLabel": "SDCARD", "IdType": "vfat",
                "HintSystem": False, "HintIgnore": False, "ReadOnly": options.read_only,
                "Drive": dbus.ObjectPath(DRIVE)},
               [])

if options.refuse_mount:
    mount = ("raise dbus.exceptions.DBusException(%r, name='org.freedesktop.UDisks2.Error."
             "NotAuthorized')" % options.refuse_mount)
else:
    mount = ("self.Set(%r, 'MountPoints', dbus.Array([dbus.ByteArray(%r)], signature='ay')); "
             "ret = %r" % (FILESYSTEM, MOUNT_POINT.encode() + b"\0", MOUNT_POINT))
if options.busy:
    unmount = ("raise dbus.exceptions.DBusException(%r, name='org.freedesktop.UDisks2.Error."
               "DeviceBusy')" % options.busy)
else:
    unmount = "self.Set(%r, 'MountPoints', dbus.Array([], signature='ay'))" % FILESYSTEM
card = dbus.Interface(bus.get_object(NAME, BLOCK), "org.freedesktop.DBus.Mock")
card.AddProperties(FILESYSTEM, {"MountPoints": dbus.Array([], signature="ay")})
card.AddMethods(FILESYSTEM, [("Mount", "a{sv}", "s", mount), ("Unmount", "a{sv}", "", unmount)])

print("ready", flush=True)
server.wait()
