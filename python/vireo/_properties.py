"""The properties the package offers: their exports, units and the values the
library returns when a property is not available."""
from dataclasses import dataclass

from . import _vireo


@dataclass(frozen=True)
class Property:
    name: str            # the method name on Fluid and Stream
    code: int            # the extension's property number (None: not an array export)
    units: str
    not_available: tuple  # the library's not-available results for this property
    has_phase: bool       # the export takes a phase word
    on_stream: bool       # a *_for_stream export exists


# -0.001 is every export's result for a fluid without a valid record; the
# families add their own: -0.00001 (liquid viscosity), -0.001799 (latent heat
# of an unavailable heat of vaporization), -1 (no positive root of the cubic
# of state) and 0 (Cp/Cv when Cp does not exceed R/M).
PROPERTIES = {p.name: p for p in (
    Property("density", _vireo.DENSITY, "g/cm³", (-0.001,), True, True),
    Property("cp", _vireo.HEAT_CAPACITY, "cal/(g·K)", (-0.001,), True, True),
    Property("cp_cv", _vireo.HEAT_CAPACITY_RATIO, "-", (-0.001, 0.0), False, False),
    Property("viscosity", _vireo.VISCOSITY, "P", (-0.001, -0.00001), True, True),
    Property("conductivity", _vireo.CONDUCTIVITY, "cal/(cm·s·K)", (-0.001,), True, True),
    Property("surface_tension", _vireo.SURFACE_TENSION, "dyn/cm", (-0.001,), True, True),
    Property("hvap", _vireo.HEAT_OF_VAPORIZATION, "cal/g", (-0.001,), False, False),
    Property("latent_heat", _vireo.LATENT_HEAT, "BTU/lb", (-0.001799, -0.001), False, False),
    Property("z", _vireo.COMPRESSIBILITY, "-", (-1.0, -0.001), True, False),
)}

# Units of every column a table can hold.
UNITS = {"T": "K", "P": "atm", "tsat": "K", "psat": "atm", "mw": "g/mol",
         **{p.name: p.units for p in PROPERTIES.values()}}
