"""What the three icon generators share: the colours of the set and the table that
collects each generator's pictures by key."""

DARK = "#3C3C3C"
ACCENT = "#0696D7"
RED = "#D32F2F"
AMBER = "#F2A900"
GREEN = "#2E9E44"
GREY = "#8C8C8C"
LIGHT = "#B0B0B0"
WHITE = "#FFFFFF"

ICONS = {}


def icon(name):
    """Registers the decorated function as the drawing of the key."""
    def register(fn):
        ICONS[name] = fn
        return fn
    return register
