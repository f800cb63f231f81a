// What every platform's device services read the same way: a language code
// to the language's English name, and a tester's list of installed apps.
#pragma once
#include <string>
#include <vector>

namespace kel {

/// The language name ("Japanese", "English", "Chinese", ...) of a locale's
/// language code such as "ja", "zh_TW.UTF-8" or "pt-BR" (case ignored);
/// "Unknown" for a code not in the table, "" for an empty code.
std::string languageName(const std::string& code);

/// The package names of an installed-apps list: one a line, blanks and
/// surrounding white space dropped, nothing else changed (case stays).
std::vector<std::string> parseInstalledList(const std::string& text);

}  // namespace kel
