// The system's Japanese font and its Latin sans face, as fontconfig names them.
#pragma once
#include <string>

namespace kel::sdlfont {

/// The font file fontconfig gives for Japanese, "" when none covers it.
/// Asked once per process (any thread), on the first call.
std::string systemFontFile();

/// The proportional sans face English is drawn in (DejaVu Sans, else Noto
/// Sans), "" when neither is installed. Asked once per process.
std::string latinFontFile();

}  // namespace kel::sdlfont
