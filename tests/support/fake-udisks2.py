#!/usr/bin/python3
"""UDisks2's loop devices and mounts, as the disk-image tests need them, on the bus that
DBUS_SYSTEM_BUS_ADDRESS names (a bus of the test's own): nothing on the machine is
mounted.

fake-udisks2.py FOLDER [refuse-mount]

Manager.LoopSetup takes the file descriptor it is handed and lists a loop device backed by
the file the descriptor names; Filesystem.Mount makes FOLDER/media/<image name> and lists
it as the mount point, or, with "refuse-mount", answers as UDisks2 does to a user the
system does not allow; Filesystem.Unmount and Loop.Delete undo them. Each call goes to
FOLDER/calls.log as one JSON object."""

import json
import os
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

folder = sys.argv[1]
refuse_mount = len(sys.argv) > 2 and sys.argv[2] == "refuse-mount"

SERVICE = "org.freedesktop.UDisks2"
ROOT = "/org/freedesktop/UDisks2"
PROPERTIES = "org.freedesktop.DBus.Properties"
MANAGER = "org.freedesktop.UDisks2.Manager"
BLOCK = "org.freedesktop.UDisks2.Block"
LOOP = "org.freedesktop.UDisks2.Loop"
FILESYSTEM = "org.freedesktop.UDisks2.Filesystem"


def log(call):
    with open(os.path.join(folder, "calls.log"), "a") as calls:
        calls.write(json.dumps(call) + "\n")


def path_bytes(path):
    return dbus.ByteArray(path.encode() + b"\0")


class NotAuthorized(dbus.DBusException):
    _dbus_error_name = "org.freedesktop.UDisks2.Error.NotAuthorized"


class LoopDevice(dbus.service.Object):
    def __init__(self, bus, number, backing):
        self.device = "/dev/loop%d" % number
        self.backing = backing
        self.mount_points = []
        dbus.service.Object.__init__(self, bus, ROOT + "/block_devices/loop%d" % number)

    def interfaces(self):
        return {
            BLOCK: {"Device": path_bytes(self.device)},
            LOOP: {"BackingFile": path_bytes(self.backing)},
            FILESYSTEM: {"MountPoints": dbus.Array([path_bytes(p) for p in self.mount_points], signature="ay")},
        }

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.interfaces()[interface][name]

    @dbus.service.method(FILESYSTEM, in_signature="a{sv}", out_signature="s")
    def Mount(self, options):
        log({"call": "Mount", "object": self.__dbus_object_path__})
        if refuse_mount:
            raise NotAuthorized("Not authorized to perform operation")
        point = os.path.join(folder, "media", os.path.splitext(os.path.basename(self.backing))[0])
        os.makedirs(point, exist_ok=True)
        self.mount_points = [point]
        return point

    @dbus.service.method(FILESYSTEM, in_signature="a{sv}", out_signature="")
    def Unmount(self, options):
        log({"call": "Unmount", "object": self.__dbus_object_path__, "force": bool(options.get("force", False))})
        self.mount_points = []

    @dbus.service.method(LOOP, in_signature="a{sv}", out_signature="")
    def Delete(self, options):
        log({"call": "Delete", "object": self.__dbus_object_path__})
        devices.remove(self)
        self.remove_from_connection()


class Manager(dbus.service.Object):
    def __init__(self, bus):
        self.bus = bus
        dbus.service.Object.__init__(self, bus, ROOT + "/Manager")

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return {"Version": "2.9.4"}[name]

    @dbus.service.method(MANAGER, in_signature="ha{sv}", out_signature="o")
    def LoopSetup(self, fd, options):
        descriptor = fd.take()
        backing = os.readlink("/proc/self/fd/%d" % descriptor)
        os.close(descriptor)
        log({"call": "LoopSetup", "file": backing, "read-only": bool(options.get("read-only", False))})
        device = LoopDevice(self.bus, 7 + len(devices), backing)
        devices.append(device)
        return device.__dbus_object_path__


class Objects(dbus.service.Object):
    @dbus.service.method("org.freedesktop.DBus.ObjectManager", in_signature="", out_signature="a{oa{sa{sv}}}")
    def GetManagedObjects(self):
        return {device.__dbus_object_path__: device.interfaces() for device in devices}


devices = []
dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
system = dbus.SystemBus()
manager = Manager(system)
objects = Objects(system, ROOT)
name = dbus.service.BusName(SERVICE, system)
GLib.MainLoop().run()
