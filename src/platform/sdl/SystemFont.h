// The system's Japanese font, as fontconfig names it.
#pragma once
#include <string>

namespace kel::sdlfont {

/// The font file fontconfig gives for Japanese, "" when none covers it.
/// Asked once per process (any thread), on the first call.
std::string systemFontFile();

}  // namespace kel::sdlfont
