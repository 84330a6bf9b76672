"""Builds and installs the vireo Python package:

    /usr/bin/python3 -m pip install --no-build-isolation ./python

The property library (libvireo32) and the host stand-in (libvireohost) are
built with CMake from the project one directory up (or taken from an existing
build named by VIREO_BUILD_DIR) and installed inside the package beside the
extension, with a copy of the bundled data set; the extension finds the
libraries through an $ORIGIN rpath. Works offline with Debian's setuptools
and pybind11.
"""
import os
import shutil
import subprocess
from pathlib import Path

from pybind11.setup_helpers import Pybind11Extension
from setuptools import setup
from setuptools.command.build_ext import build_ext

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent
LIBRARIES = ("libvireo32.so", "libvireohost.so")
DATA_SET = ROOT / "data" / "plumb" / "size" / "pxprop.toml"


class BuildWithLibraries(build_ext):
    """build_ext that first builds the two C++ libraries and then places them
    and the data set in the package."""

    def _library_dir(self):
        given = os.environ.get("VIREO_BUILD_DIR")
        if given:
            return Path(given).resolve()
        build = Path(self.build_temp).resolve() / "vireo-cmake"
        subprocess.check_call(["cmake", "-S", str(ROOT), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release",
                               "-DVIREO_BUILD_TESTS=OFF", "-DVIREO_BUILD_BENCH=OFF"])
        subprocess.check_call(["cmake", "--build", str(build), "--target", "vireo32", "vireohost",
                               "-j", str(os.cpu_count() or 1)])
        return build

    def run(self):
        library_dir = self._library_dir()
        for extension in self.extensions:
            extension.library_dirs.append(str(library_dir))
        super().run()
        package = Path(self.get_ext_fullpath("vireo._vireo")).parent
        for name in LIBRARIES:
            shutil.copy2(library_dir / name, package / name)
        data = package / "data" / "plumb" / "size"
        data.mkdir(parents=True, exist_ok=True)
        shutil.copy2(DATA_SET, data / DATA_SET.name)


extension = Pybind11Extension(
    "vireo._vireo",
    [str(Path("src") / "_vireo.cpp")],
    include_dirs=[str(ROOT / "include"), str(ROOT / "host")],
    libraries=["vireo32", "vireohost"],
    extra_link_args=["-Wl,-rpath,$ORIGIN"],
    cxx_std=20,
)

setup(
    name="vireo",
    version="0.1.0",
    description="Physical properties of pure components, mixtures and process streams",
    packages=["vireo"],
    ext_modules=[extension],
    cmdclass={"build_ext": BuildWithLibraries},
    install_requires=["numpy"],
    extras_require={"tables": ["pandas"], "plot": ["matplotlib"]},
    python_requires=">=3.9",
    zip_safe=False,
)
