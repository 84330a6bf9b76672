"""Checks of the arguments of property calls, and the handling of the
library's not-available results (NaN by default, raw or strict on request)."""
import numpy as np

from ._errors import NotAvailable

PHASES = ("liquid", "gas")


def _state_array(value, name, unit, zero_allowed):
    array = np.asarray(value)
    if array.dtype.kind not in "iuf":
        raise TypeError(f"{name} must be a number or an array of numbers ({unit}), "
                        f"not {type(value).__name__}")
    array = array.astype(np.float64, copy=False)
    bad = ~np.isfinite(array) | (array < 0.0 if zero_allowed else array <= 0.0)
    if bad.any():
        bound = "at least 0" if zero_allowed else "above 0"
        raise ValueError(f"{name} must be finite and {bound} {unit}; got {array[bad].flat[0]!r}")
    return array


def states(T, P):
    """T (K) and P (atm) as contiguous float64 arrays of one broadcast shape."""
    t = _state_array(T, "T", "K", zero_allowed=False)
    p = _state_array(P, "P", "atm", zero_allowed=True)
    try:
        t, p = np.broadcast_arrays(t, p)
    except ValueError:
        raise ValueError(f"T of shape {t.shape} and P of shape {p.shape} do not broadcast") from None
    return np.require(t, np.float64, "C"), np.require(p, np.float64, "C")


def phase_word(phase):
    """None (the phase lib_phas gives at each state) or "liquid" / "gas"."""
    if phase is None:
        return None
    if not isinstance(phase, str):
        raise TypeError(f"phase must be 'liquid', 'gas' or None, not {type(phase).__name__}")
    word = phase.lower()
    if word not in PHASES:
        raise ValueError(f"phase must be 'liquid', 'gas' or None, not {phase!r}")
    return word


def fluid_name(name):
    if not isinstance(name, str):
        raise TypeError(f"a fluid name must be a str, not {type(name).__name__}")
    return name


def not_available_mask(values, sentinels):
    mask = np.zeros(values.shape, dtype=bool)
    for sentinel in sentinels:
        mask |= values == sentinel
    return mask


def first_missing(mask):
    return int(np.flatnonzero(mask)[0])


def finish(values, missing, *, raw, strict, mask, describe):
    """The result of a property call from the library's values and the mask of
    not-available ones. describe(i) gives NotAvailable's arguments for the
    flat index i (strict calls)."""
    if raw and strict:
        raise ValueError("raw=True and strict=True exclude each other")
    if strict and missing.any():
        raise NotAvailable(*describe(first_missing(missing)))
    if not raw:
        values[missing] = np.nan
    if values.ndim == 0:
        values, missing = float(values), bool(missing)
    return (values, missing) if mask else values
