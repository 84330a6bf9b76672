"""Times a 10⁶-point array call through the vireo package; compare with the
C++ loop of the same export calls in bench/python_array_bench.cpp
(vireo_bench --benchmark_filter=DensityLoop).

    PYTHONPATH=build/python /usr/bin/python3 python/bench/array_timing.py
"""
import time

import numpy as np

import vireo

POINTS = 1_000_000
REPEATS = 5


def best_time(call):
    times = []
    for _ in range(REPEATS):
        start = time.perf_counter()
        call()
        times.append(time.perf_counter() - start)
    return min(times)


def main():
    T = np.linspace(280.0, 370.0, POINTS)
    with vireo.Library() as lib:
        water = lib.fluid("Water")
        for label, phase in (("given phase", "liquid"), ("phase from lib_phas", None)):
            seconds = best_time(lambda: water.density(T, 1.0, phase))
            print(f"density of Water, {POINTS} points, {label}: {seconds * 1e3:.1f} ms "
                  f"({seconds / POINTS * 1e9:.0f} ns per point)")


if __name__ == "__main__":
    main()
