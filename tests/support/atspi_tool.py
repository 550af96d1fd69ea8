#!/usr/bin/python3
"""Finds and presses user interface elements of a running program through AT-SPI,
the way a screen reader sees them: native widgets (dialog buttons, menus) and the
contents of a WebKit web view alike.

    atspi_tool.py find --pid PID --name LABEL [--role ROLE] [--contains]
    atspi_tool.py click --pid PID --name LABEL [--role ROLE] [--contains]
    atspi_tool.py all --pid PID --name LABEL [--role ROLE] [--contains]
    atspi_tool.py documents --pid PID
    atspi_tool.py dump --pid PID

The program is found by its process id; its web processes are children of it and
count as part of it. Answers are JSON on standard output; "find" and "click" look
once and exit with 1 when nothing matched; "all" lists every match. Callers that wait run the tool again:
a fresh process sees the program as it is now, while a long-lived client's cache
would need an event loop to stay current.

Runs under Debian's /usr/bin/python3 (python3-pyatspi), with DISPLAY and
DBUS_SESSION_BUS_ADDRESS of the program's session.
"""

import argparse
import json
import os
import sys

import pyatspi

MAX_DEPTH = 60
PRESS_ACTIONS = ("press", "click", "jump", "activate", "toggle")


def process_family(pid):
    """pid and all its descendants, from /proc."""
    parents = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat", "rb") as stat:
                    text = stat.read().decode("ascii", "replace")
            except OSError:
                continue
            parents[int(entry)] = int(text[text.rfind(")") + 2:].split()[1])
    family = {pid}
    grew = True
    while grew:
        grew = False
        for child, parent in parents.items():
            if parent in family and child not in family:
                family.add(child)
                grew = True
    return family


def applications(pid):
    """The program's applications on the accessibility bus, uncached."""
    family = process_family(pid)
    found = []
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        try:
            app = desktop.getChildAtIndex(index)
            if app is None or app.get_process_id() not in family:
                continue
            found.append(app)
        except Exception:  # an application that went away meanwhile
            continue
    return found


def text_of(node):
    try:
        text = node.queryText()
        return text.getText(0, min(text.characterCount, 2000))
    except Exception:
        return None


def walk(node, depth=0, seen=None):
    """Every descendant, depth first; objects that vanish mid-walk are skipped."""
    seen = set() if seen is None else seen
    if node is None or depth > MAX_DEPTH:
        return
    try:
        key = (node.app.bus_name, node.path)
    except Exception:
        key = hash(node)
    if key in seen:
        return
    seen.add(key)
    yield node, depth
    try:
        count = node.childCount
    except Exception:
        return
    for index in range(count):
        try:
            child = node.getChildAtIndex(index)
        except Exception:
            continue
        yield from walk(child, depth + 1, seen)


def describe(node):
    info = {"role": None, "name": None}
    try:
        info["role"] = node.getRoleName()
        info["name"] = node.name
        info["states"] = sorted(pyatspi.stateToString(s) for s in node.getState().getStates())
        info["pid"] = node.get_process_id()
    except Exception:
        pass
    text = text_of(node)
    if text is not None:
        info["text"] = text
    try:
        document = node.queryDocument()
        info["document"] = dict(item.split(":", 1) for item in document.getAttributes() if ":" in item)
    except Exception:
        pass
    try:
        action = node.queryAction()
        info["actions"] = [action.getName(i) for i in range(action.nActions)]
    except Exception:
        pass
    return info


def matches(node, args):
    try:
        if args.role and node.getRoleName() != args.role:
            return False
        name = node.name or ""
        if node.getState().contains(pyatspi.STATE_DEFUNCT):
            return False
    except Exception:
        return False
    if args.contains:
        return args.name in name or args.name in (text_of(node) or "")
    return name == args.name


def find_once(args):
    for app in applications(args.pid):
        for node, _ in walk(app):
            if matches(node, args):
                return node
    return None


def press(node):
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    for wanted in PRESS_ACTIONS:
        if wanted in names:
            return action.doAction(names.index(wanted)), names[names.index(wanted)]
    if names:
        return action.doAction(0), names[0]
    raise RuntimeError("the element offers no action")


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("command", choices=("find", "click", "all", "documents", "dump"))
    parser.add_argument("--pid", type=int, required=True)
    parser.add_argument("--name", default="")
    parser.add_argument("--role", help='AT-SPI role name, e.g. "push button", "link"')
    parser.add_argument("--contains", action="store_true",
                        help="match a part of the name or of the text")
    args = parser.parse_args(argv)

    if args.command in ("find", "click"):
        node = find_once(args)
        if node is None:
            print(json.dumps({"found": False}))
            return 1
        result = {"found": True, **describe(node)}
        if args.command == "click":
            done, action = press(node)
            result.update(clicked=bool(done), action=action)
        print(json.dumps(result, ensure_ascii=False))
        return 0

    if args.command == "all":
        found = [describe(node) for app in applications(args.pid) for node, _ in walk(app)
                 if matches(node, args)]
        print(json.dumps(found, ensure_ascii=False))
        return 0

    if args.command == "documents":
        documents = []
        for app in applications(args.pid):
            for node, _ in walk(app):
                try:
                    if node.getRoleName() == "document web":
                        documents.append(describe(node).get("document", {}))
                except Exception:
                    continue
        print(json.dumps(documents, ensure_ascii=False))
        return 0

    tree = []
    for app in applications(args.pid):
        for node, depth in walk(app):
            tree.append({"depth": depth, **describe(node)})
    print(json.dumps(tree, ensure_ascii=False, indent=1))
    return 0


if __name__ == "__main__":
    sys.exit(main())
