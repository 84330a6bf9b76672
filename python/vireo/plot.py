"""Plots of property tables (Library.table) with matplotlib."""
import numpy as np

from ._properties import UNITS

_STATE_COLUMNS = ("T", "P", "phase")


def _column(table, name):
    return np.asarray(table[name])


def _x_column(table):
    """T, unless T is constant and P varies."""
    t, p = _column(table, "T"), _column(table, "P")
    if np.ptp(t) == 0 and np.ptp(p) > 0:
        return "P"
    return "T"


def _label(name, units):
    unit = units.get(name, UNITS.get(name, ""))
    return f"{name} [{unit}]" if unit and unit != "-" else name


def properties(table, x=None, axes=None):
    """Draws every property column of a table (a DataFrame or dict from
    Library.table) against T (or P, when only P varies), one axis per
    property with its unit in the label. Returns the matplotlib Figure."""
    import matplotlib.pyplot as plt

    names = [c for c in table.keys() if c not in _STATE_COLUMNS]
    if not names:
        raise ValueError("the table holds no property column")
    x = x or _x_column(table)
    units = dict(getattr(table, "attrs", {}).get("units", {}))
    if axes is None:
        figure, axes = plt.subplots(len(names), 1, sharex=True, squeeze=False,
                                    figsize=(6.0, 2.2 * len(names)))
        axes = axes[:, 0]
    else:
        figure = axes[0].figure
    xs = _column(table, x)
    for axis, name in zip(axes, names):
        axis.plot(xs, _column(table, name), marker=".")
        axis.set_ylabel(_label(name, units))
        axis.grid(True, alpha=0.3)
    axes[-1].set_xlabel(_label(x, units))
    title = getattr(table, "attrs", {}).get("fluid")
    if title:
        axes[0].set_title(title)
    figure.tight_layout()
    return figure
