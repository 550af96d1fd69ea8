#!/usr/bin/python3
"""A notification service for tests: owns org.freedesktop.Notifications on the session
bus of DBUS_SESSION_BUS_ADDRESS and writes every Notify call as one JSON line to the log
file given as its argument. It shows nothing and never closes a notification.

    notification_recorder.py [--capabilities body,body-markup] [--never-reply]
                             [--reply-after METHOD=SECONDS|never ...] LOG_FILE

--capabilities: what GetCapabilities lists (default: body).
--never-reply: takes every call and answers none, as a stuck service would; Notify calls
    are still written to the log.
--reply-after: answers METHOD's calls only SECONDS after they arrive, or never; may be
    given once per method. Notify calls are written to the log when they arrive.

Runs under Debian's /usr/bin/python3 (python3-gi).
"""

import argparse
import json
import signal
import sys
import time

from gi.repository import Gio, GLib

BUS_NAME = "org.freedesktop.Notifications"
OBJECT_PATH = "/org/freedesktop/Notifications"

INTERFACE_XML = """
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities">
      <arg direction="out" name="capabilities" type="as"/>
    </method>
    <method name="Notify">
      <arg direction="in" name="app_name" type="s"/>
      <arg direction="in" name="replaces_id" type="u"/>
      <arg direction="in" name="app_icon" type="s"/>
      <arg direction="in" name="summary" type="s"/>
      <arg direction="in" name="body" type="s"/>
      <arg direction="in" name="actions" type="as"/>
      <arg direction="in" name="hints" type="a{sv}"/>
      <arg direction="in" name="expire_timeout" type="i"/>
      <arg direction="out" name="id" type="u"/>
    </method>
    <method name="CloseNotification">
      <arg direction="in" name="id" type="u"/>
    </method>
    <method name="GetServerInformation">
      <arg direction="out" name="name" type="s"/>
      <arg direction="out" name="vendor" type="s"/>
      <arg direction="out" name="version" type="s"/>
      <arg direction="out" name="protocol_version" type="s"/>
    </method>
  </interface>
</node>
"""


def plain(value):
    """Unpacked hint values as JSON can hold them (byte arrays become lists of ints)."""
    if isinstance(value, (bytes, bytearray)):
        return list(value)
    if isinstance(value, (list, tuple)):
        return [plain(item) for item in value]
    if isinstance(value, dict):
        return {str(key): plain(item) for key, item in value.items()}
    return value


NEVER = "never"


class Recorder:
    def __init__(self, log, capabilities=("body",), never_reply=False, reply_after=None):
        self.log = log
        self.last_id = 0
        self.capabilities = list(capabilities)
        self.never_reply = never_reply
        self.reply_after = dict(reply_after or {})  # method -> seconds, or NEVER
        self.unanswered = []  # held, so that no reply is ever sent for them

    def notify(self, app_name, replaces_id, app_icon, summary, body, actions, hints,
               expire_timeout):
        if replaces_id:
            notification_id = replaces_id
        else:
            self.last_id += 1
            notification_id = self.last_id
        record = {
            "id": notification_id,
            "app_name": app_name,
            "replaces_id": replaces_id,
            "app_icon": app_icon,
            "summary": summary,
            "body": body,
            "actions": list(actions),
            "hints": {key: plain(value) for key, value in hints.items()},
            "expire_timeout": expire_timeout,
            "time": time.time(),
        }
        self.log.write(json.dumps(record, ensure_ascii=False) + "\n")
        self.log.flush()
        return notification_id

    def on_method_call(self, connection, sender, path, interface, method, parameters,
                       invocation):
        # unpack() turns the a{sv} hints into plain Python values.
        notification_id = self.notify(*parameters.unpack()) if method == "Notify" else None
        delay = NEVER if self.never_reply else self.reply_after.get(method, 0)
        if delay == NEVER:
            self.unanswered.append(invocation)
        elif delay:
            GLib.timeout_add(int(delay * 1000),
                             lambda: self.answer(method, notification_id, invocation) or False)
        else:
            self.answer(method, notification_id, invocation)

    def answer(self, method, notification_id, invocation):
        if method == "GetCapabilities":
            invocation.return_value(GLib.Variant("(as)", (self.capabilities,)))
        elif method == "Notify":
            invocation.return_value(GLib.Variant("(u)", (notification_id,)))
        elif method == "CloseNotification":
            invocation.return_value(None)
        elif method == "GetServerInformation":
            invocation.return_value(
                GLib.Variant("(ssss)", ("notification-recorder", "quadrivia-tests", "1.0", "1.2")))
        else:
            invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", method)


def reply_delay(text):
    """METHOD=SECONDS or METHOD=never, as (method, seconds or NEVER)."""
    method, _, when = text.partition("=")
    if not method or not when:
        raise argparse.ArgumentTypeError("expected METHOD=SECONDS or METHOD=never: %r" % text)
    return method, NEVER if when == NEVER else float(when)


def main():
    parser = argparse.ArgumentParser(prog="notification_recorder.py")
    parser.add_argument("--capabilities", default="body",
                        help="comma-separated capabilities that GetCapabilities lists")
    parser.add_argument("--never-reply", action="store_true")
    parser.add_argument("--reply-after", type=reply_delay, action="append", default=[],
                        metavar="METHOD=SECONDS|never")
    parser.add_argument("log_file")
    args = parser.parse_args()

    with open(args.log_file, "a", encoding="utf-8") as log:
        capabilities = [c for c in args.capabilities.split(",") if c]
        recorder = Recorder(log, capabilities, args.never_reply, dict(args.reply_after))
        loop = GLib.MainLoop()
        status = {"code": 0}

        connection = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        node = Gio.DBusNodeInfo.new_for_xml(INTERFACE_XML)
        connection.register_object(OBJECT_PATH, node.interfaces[0], recorder.on_method_call,
                                   None, None)

        def on_name_lost(_connection, _name):
            sys.stderr.write("notification_recorder: could not own %s\n" % BUS_NAME)
            status["code"] = 1
            loop.quit()

        Gio.bus_own_name_on_connection(connection, BUS_NAME,
                                       Gio.BusNameOwnerFlags.DO_NOT_QUEUE, None, on_name_lost)

        for signum in (signal.SIGTERM, signal.SIGINT):
            GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signum, lambda: loop.quit() or False)
        loop.run()
        return status["code"]


if __name__ == "__main__":
    sys.exit(main())
