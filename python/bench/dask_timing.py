"""Points per second of vireo.dask on a dask.distributed LocalCluster of 1, 2
and 4 worker processes (one thread each), against the in-process array call
on one thread.

    PYTHONPATH=build/python /usr/bin/python3 python/bench/dask_timing.py [points]
"""
import sys
import time

import dask.array as da
import numpy as np
from dask.distributed import Client, LocalCluster

import vireo
import vireo.dask

CHUNK = 500_000


def main():
    points = int(sys.argv[1]) if len(sys.argv) > 1 else 8_000_000
    T = da.linspace(280.0, 370.0, points, chunks=CHUNK)
    with vireo.Library(threads=1) as lib:
        t = np.linspace(280.0, 370.0, points)
        start = time.perf_counter()
        lib.fluid("Water").density(t, 1.0, "liquid")
        seconds = time.perf_counter() - start
        print(f"in-process, 1 thread: {points / seconds / 1e6:.2f} M points/s")
    for workers in (1, 2, 4):
        with LocalCluster(n_workers=workers, threads_per_worker=1, processes=True, dashboard_address=None,
                          silence_logs=50) as cluster, Client(cluster) as client:
            lazy = vireo.dask.evaluate("Water", "density", T, 1.0, "liquid")
            client.compute(lazy[:CHUNK * workers]).result()  # every worker opens the library first
            start = time.perf_counter()
            total = client.compute(lazy.sum()).result()
            seconds = time.perf_counter() - start
            print(f"{workers} worker(s): {points / seconds / 1e6:.2f} M points/s (sum {total:.6f})")


if __name__ == "__main__":
    main()
