"""The build of the Python package pindor for pip install .: the project's
CMake configures a build directory for the interpreter that runs pip and
builds the compiled module _pindor (and only what it needs); setuptools puts
it beside the package's Python files (python/pindor). The version is the
one of project(VERSION) in CMakeLists.txt.

The build directory is build-pip/pyX.Y under the source tree, kept between
installs so that a second one rebuilds only what changed; PINDOR_BUILD_DIR
names another. CMAKE_BUILD_PARALLEL_LEVEL sets the jobs (default: the
cores)."""

import os
import re
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = os.path.dirname(os.path.abspath(__file__))


def project_version():
    with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as f:
        found = re.search(r"^project\(pindor VERSION ([0-9]+\.[0-9]+\.[0-9]+)", f.read(), re.M)
    if not found:
        raise RuntimeError("CMakeLists.txt has no project(pindor VERSION X.Y.Z)")
    return found.group(1)


class CMakeBuild(build_ext):
    """Builds the module _pindor with CMake, for this interpreter."""

    def build_extension(self, ext):
        build_dir = os.environ.get("PINDOR_BUILD_DIR") or os.path.join(
            ROOT, "build-pip", f"py{sys.version_info[0]}.{sys.version_info[1]}")
        configure = ["cmake", "-S", ROOT, "-B", build_dir,
                     f"-DPython3_EXECUTABLE={sys.executable}",
                     "-DPINDOR_PYTHON=ON", "-DBUILD_TESTING=OFF", "-DPINDOR_MAN_PAGES=OFF",
                     # The optimisation of the tested build, without its debugging
                     # information (a smaller module, a quicker build).
                     "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
                     "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG"]
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(os.cpu_count() or 2)
        build = ["cmake", "--build", build_dir, "--target", "_pindor", "-j", jobs]
        for command in (configure, build):
            subprocess.run(command, check=True)
        package = os.path.join(build_dir, "python", "pindor")
        built = [f for f in os.listdir(package) if f.startswith("_pindor") and f.endswith(".so")]
        if len(built) != 1:
            raise RuntimeError(f"the build made no single module _pindor in {package}: {built}")
        target = self.get_ext_fullpath(ext.name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        self.copy_file(os.path.join(package, built[0]), target)


# setuptools' own build and metadata directories, out of the source tree's way
# (build/ is the CMake build of the README).
os.makedirs(os.path.join(ROOT, "build-pip"), exist_ok=True)

setup(
    version=project_version(),
    options={"build": {"build_base": os.path.join("build-pip", "setuptools")},
             "egg_info": {"egg_base": "build-pip"}},
    package_dir={"": "python"},
    packages=["pindor"],
    package_data={"pindor": ["py.typed", "*.pyi"]},
    ext_modules=[Extension("pindor._pindor", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    zip_safe=False,
)
