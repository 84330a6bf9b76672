"""Times a 10⁶-point array call through the vireo package on 1, 2, 4 and 8
threads, in one run (the machine's load moves between runs, so the ratios are
taken within one): the whole Python call, and beside it the extension's call
alone on the same prepared states, whose difference is the package's serial
work. Medians of several repetitions. Compare with the C++ loop of the same
export calls in bench/python_array_bench.cpp
(vireo_bench --benchmark_filter=DensityLoop).

    PYTHONPATH=build/python /usr/bin/python3 python/bench/array_timing.py
"""
import statistics
import time

import numpy as np

import vireo
from vireo import _vireo
from vireo._properties import PROPERTIES
from vireo._states import property_states

POINTS = 1_000_000
REPEATS = 7
THREADS = (1, 2, 4, 8)


def median_times(*calls):
    """The median time of each call, the calls taken in turn (so that a
    change of the machine's load falls on all of them)."""
    times = [[] for _ in calls]
    for _ in range(REPEATS):
        for call, spent in zip(calls, times):
            start = time.perf_counter()
            call()
            spent.append(time.perf_counter() - start)
    return [statistics.median(spent) for spent in times]


def main():
    T = np.linspace(280.0, 370.0, POINTS)
    density = PROPERTIES["density"]
    with vireo.Library() as lib:
        water = lib.fluid("Water")
        t, p, shape = property_states(T, 1.0)
        for label, phase in (("given phase", "liquid"), ("phase from lib_phas", None)):
            whole, alone = {}, {}
            for threads in THREADS:
                lib.threads = threads
                whole[threads], alone[threads] = median_times(
                    lambda: water.density(T, 1.0, phase),
                    lambda: _vireo.named_values(density.code, "Water", t, p, shape, phase, threads,
                                                not_available=density.not_available, to_nan=True))
            for threads in THREADS:
                print(f"density of Water, {POINTS} points, {label}, {threads} thread(s): "
                      f"whole call {whole[threads] * 1e3:.1f} ms ({whole[1] / whole[threads]:.2f}x one thread), "
                      f"extension alone {alone[threads] * 1e3:.1f} ms ({alone[1] / alone[threads]:.2f}x), "
                      f"package's own work {(whole[threads] - alone[threads]) * 1e3:.1f} ms")


if __name__ == "__main__":
    main()
