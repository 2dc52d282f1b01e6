// Where this build's test data lie: the checkout, the forged installs the tests share, the link
// table. Defined in a file that CMake writes into the build folder (test_paths.cpp.in), so that no
// other compile command names the checkout or the build folder: the compile cache then serves
// every other file to a clone elsewhere.
#pragma once

namespace mvtest {

const char* SourceDir();
const char* SharedInstallsDir();
const char* LinkTablePath();

}  // namespace mvtest
