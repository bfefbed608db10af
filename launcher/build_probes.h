// The test programs that configure scripts and build systems compile to
// find out what the compiler and the system offer.  They are compiled as
// they are: counted, they would leave counts of programs that are not the
// project's in the data file, and a probe that reads the symbols of an
// object (libtool's) would find the kit's and declare them.
#pragma once

#include <string>

namespace vrinst::launcher {

/// True when `absolutePath` is such a test program: autoconf's conftest.*,
/// autosetup's conftest__.*, libtool's conftstm.*, libtool's symbol tables (<name>S.c in .libs or
/// _libs), a source below a directory of CMake's checks (CMakeTmp,
/// CMakeScratch, CompilerIdC, CompilerIdCXX) or of Meson's (meson-private).
bool IsBuildProbe(const std::string& absolutePath);

}  // namespace vrinst::launcher
