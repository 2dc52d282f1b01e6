// The macro files of a forged player folder: "keynames.txt" written from the platform's key names
// (line i names scan code i), and raw "macros.txt" texts built line by line with a chosen line end,
// so that tests and fuzz seeds can hold odd headers, long lines and mixed line ends.
#pragma once
#include <string>
#include <vector>

namespace forge {

// Line i: the platform's name of scan code i, for the 89 codes the client reads; "\n" ends each.
std::string KeyNamesText();
bool WriteKeyNames(const std::string& dir, std::string* error);

// One macro as the file holds it: a header line and its action lines, ended by "########".
struct RawMacro {
    std::string header;  // e.g. "F1 0 1 0", written as given
    std::vector<std::string> actions;
};
// The lines of the macros, each followed by lineEnd ("\n", "\r\n", "\r" or anything else).
std::string MacroFileText(const std::vector<RawMacro>& macros, const std::string& lineEnd = "\n");
bool WriteMacroFile(const std::string& path, const std::string& rawText, std::string* error);

}  // namespace forge
