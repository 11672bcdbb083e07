#!/usr/bin/env python3
"""A stand-in for a screen reader: an AT-SPI client that listens to the events a screen reader
follows (focus, states, selection, children, text and names) until it is stopped, then prints how
many it received. Needs python3-pyatspi (Debian). bench_accessibility runs it as CVX_SCREEN_READER.

    python3 tools/atspi-listener.py
"""
import signal
import sys

import pyatspi

EVENTS = [
    "focus:",
    "object:state-changed",
    "object:selection-changed",
    "object:children-changed",
    "object:property-change",
    "object:text-changed",
    "object:text-caret-moved",
    "object:active-descendant-changed",
    "window:activate",
]

received = 0


def on_event(event):
    global received
    received += 1
    # As a screen reader does: read what the event is about.
    try:
        source = event.source
        if source is not None:
            source.name
            source.getRoleName()
    except Exception:
        pass


def stop(*_):
    pyatspi.Registry.stop()


for kind in EVENTS:
    pyatspi.Registry.registerEventListener(on_event, kind)
signal.signal(signal.SIGTERM, stop)
signal.signal(signal.SIGINT, stop)
pyatspi.Registry.start()
print(f"{received} events received")
sys.stdout.flush()
