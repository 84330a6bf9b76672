"""Properties over dask arrays, chunk by chunk, on any dask scheduler: the
threads of this process, or the worker processes of a dask.distributed
cluster, on this machine or on many.

    import dask.array as da
    from dask.distributed import Client
    import vireo.dask

    client = Client("tcp://scheduler:8786")          # or Client(LocalCluster(...))
    T = da.linspace(280.0, 370.0, 100_000_000, chunks=1_000_000)
    rho = vireo.dask.evaluate("Water", "density", T, 1.0, phase="liquid")
    rho.mean().compute()

Each block is evaluated with the package's own array call (NaN where a value
is not available, unless raw=True). Every worker process opens the library
and its data set once, on the first block it gets, and keeps them for the
blocks that follow; the data set is named by its path, which must exist on
every worker (None: the bundled data set of the package each worker imports).
"""
import threading

import dask.array as da
import numpy as np

from ._library import Library
from ._properties import PROPERTIES

__all__ = ["evaluate", "worker_library", "worker_loads"]

# The library this process evaluates blocks with, opened on first use.
_lock = threading.Lock()
_library = None
_library_key = None
_loads = 0


def worker_library(data_set=None, mode="ZAK"):
    """The Library blocks are evaluated with in this process: the one open
    already when it has this data set and mode (a Library the caller opened
    itself, in the client or in a threaded scheduler), else one opened here
    once and kept for the life of the process."""
    global _library, _library_key, _loads
    from . import _library as library_module
    key = (None if data_set is None else str(data_set), mode.upper())
    with _lock:
        if _library is not None and not _library.closed and _library_key == key:
            return _library
        current = library_module._open_library
        if current is not None and not current.closed:
            if key[0] is None or current.data_set_file == key[0] or current.data_set == key[0]:
                if current.mode == key[1]:
                    return current
            if current is _library:
                _library.close()
        _library = Library(data_set, mode)
        _library_key = key
        _loads += 1
        return _library


def worker_loads():
    """How many times this process has opened a Library for blocks (for
    tests and monitoring: once per worker process is the aim)."""
    return _loads


def _block(T, P, *, fluid, prop, phase, raw, data_set, mode, threads, composition, basis):
    lib = worker_library(data_set, mode)
    lib.threads = threads
    if composition is None:
        source = lib.fluid(fluid)
        return getattr(source, prop)(T, P, phase, raw=raw) if PROPERTIES[prop].has_phase \
            else getattr(source, prop)(T, P, raw=raw)
    with lib.stream(fluid, composition=composition, basis=basis) as stream:
        return getattr(stream, prop)(T, P, phase, raw=raw)


def evaluate(fluid, prop, T, P, phase=None, *, raw=False, data_set=None, mode="ZAK", threads=1,
             composition=None, basis="mole"):
    """The property `prop` ("density", "cp", "viscosity", ... see
    vireo.PROPERTIES) of `fluid` over T (K) and P (atm), dask arrays or
    anything dask.array.asarray takes, broadcast against each other: a lazy
    dask array of the broadcast shape and T's chunks.

    phase: "liquid", "gas" or None (the phase lib_phas gives at each state).
    composition, basis: evaluate a host stream whose primary fluid is
    `fluid` with this composition ({member: fraction}) instead of the fluid
    itself (the stream properties only). threads: threads each block's array
    call uses inside its worker (1: leave the parallelism to dask)."""
    if prop not in PROPERTIES:
        raise ValueError(f"unknown property {prop!r}; one of {', '.join(PROPERTIES)}")
    info = PROPERTIES[prop]
    if composition is not None and not info.on_stream:
        raise ValueError(f"{prop} has no stream form; evaluate it for a fluid without a composition")
    t, p = da.broadcast_arrays(da.asarray(T, dtype=np.float64), da.asarray(P, dtype=np.float64))
    p = p.rechunk(t.chunks)
    return da.map_blocks(_block, t, p, dtype=np.float64, fluid=fluid, prop=prop, phase=phase, raw=raw,
                         data_set=data_set, mode=mode, threads=threads,
                         composition=None if composition is None else dict(composition), basis=basis)
