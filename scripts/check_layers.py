#!/usr/bin/env python3
"""Checks that no include in the application runs against its layer order.

The areas of app/ are layered, lowest first:

    base <- data <- reports <- cropmodel <- processing <- shell

GUI-free code (app/<area>/*.{h,cpp}) may include GUI-free code of its own
area and of the areas below it, never of an area above, and never a window.
Windows (app/<area>/windows/*) sit above all GUI-free code: a window may
include the GUI-free code of any area, and windows of its own area and of the
areas below it. app/main.cpp is above everything.

Usage: check_layers.py [APP_DIR]   (default: the app/ beside this script)
Prints one line per include that runs upward and exits 1 when there is any.
"""
import os
import re
import sys

LAYERS = ['base', 'data', 'reports', 'cropmodel', 'processing', 'shell']
RANK = {name: i for i, name in enumerate(LAYERS)}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def place(relpath):
    """(area, is_window) of a path inside app/, or None when it is no area's."""
    parts = relpath.split('/')
    if len(parts) < 2 or parts[0] not in RANK:
        return None
    return parts[0], len(parts) > 2 and parts[1] == 'windows'


def check(app_dir):
    faults = []
    for root, _dirs, files in os.walk(app_dir):
        for name in sorted(files):
            if not name.endswith(('.h', '.cpp')):
                continue
            path = os.path.join(root, name)
            rel = os.path.relpath(path, app_dir).replace(os.sep, '/')
            here = place(rel)
            if here is None:
                continue
            with open(path, encoding='utf-8', errors='replace') as f:
                for lineno, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    there = place(m.group(1))
                    if there is None:
                        continue
                    why = None
                    if there[1] and not here[1]:
                        why = 'GUI-free code includes a window'
                    elif there[1] == here[1] and RANK[there[0]] > RANK[here[0]]:
                        why = '%s is above %s' % (there[0], here[0])
                    if why:
                        faults.append('app/%s:%d: includes "%s" (%s)' % (rel, lineno, m.group(1), why))
    return faults


def main():
    app_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), '..', 'app')
    faults = check(app_dir)
    for fault in faults:
        print(fault)
    if faults:
        print('%d include(s) against the layer order %s' % (len(faults), ' <- '.join(LAYERS)))
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
