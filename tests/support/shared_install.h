// The forged installs that the tests share read-only: the build writes them once (the command
// mv_forge_installs, run by the target mv_shared_installs) into one folder per layout, each with a
// manifest of what it holds; ForgedInstall (forged_install.h) points a test at one, or copies one
// for a test that writes. Forging afresh in every test process cost most of the sanitizer run's
// time. Needs only the forge.
#pragma once
#include <string>

namespace mvtest {

// The folders below the shared root, by layout: the plain install and the CD layout's.
constexpr const char* kSharedInstallPlain = "plain";
constexpr const char* kSharedInstallCd = "cd";

// Every file below dir, one line each: its path relative to dir, its size and its time of last
// change, sorted by path. Two listings differ when a file came, went or was written to.
std::string InstallManifest(const std::string& dir);

// Where a layout's manifest lies: "<root>/<layout>.manifest", beside the install, not in it.
std::string ManifestPath(const std::string& root, const std::string& layout);

// "" when the two listings are the same; else the first line that differs in each.
std::string ManifestDifference(const std::string& forged, const std::string& now);

// Copies the folder from into the new folder to (which must not exist), file by file; the holes
// of a sparse file (the map) stay holes. False with *error set when it cannot.
bool CopyInstall(const std::string& from, const std::string& to, std::string* error);

}  // namespace mvtest
