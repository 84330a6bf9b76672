"""Exceptions of the vireo package."""


class VireoError(Exception):
    """Base class of every error the vireo package raises."""


class LibraryError(VireoError, RuntimeError):
    """The library is closed, or a second one was asked for in this process."""


class UnknownFluid(VireoError, LookupError):
    """The name is not an object of the data set, or names several (the
    message lists the candidates or the nearest names)."""

    def __init__(self, name, data_set, reason=None):
        super().__init__(reason or f"{name!r} is not a fluid of the data set {data_set}")
        self.name = name


class NotAvailable(VireoError, ValueError):
    """A property the library cannot give at a state (strict=True calls).

    Attributes: fluid, property, T (K), P (atm), phase and the library's own
    value (raw).
    """

    def __init__(self, fluid, prop, T, P, phase, raw):
        where = f"T={T:g} K, P={P:g} atm"
        if phase:
            where += f", phase {phase!r}"
        super().__init__(f"{prop} of {fluid!r} is not available at {where} (library value {raw!r})")
        self.fluid, self.property, self.T, self.P, self.phase, self.raw = fluid, prop, T, P, phase, raw
