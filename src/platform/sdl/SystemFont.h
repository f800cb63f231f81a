// The system's Japanese font, as fontconfig names it. Asking takes
// fontconfig a few milliseconds to read its configuration, so it is asked
// once per process, on a thread of its own as early as the game can. The
// game keeps it in a module of its own, kelvarro-font.so, opened before the
// SDL platform's so that the asking overlaps the loading of the rest.
#pragma once
#include <string>

namespace kel::sdlfont {

/// Starts asking on a thread of its own (any thread; later calls do nothing).
void lookUpSystemFontSoon();

/// The font file fontconfig gives for Japanese, "" when none covers it;
/// waits for the answer, asking now if no one has yet.
std::string systemFontFile();

/// The module's name and its entry, a `void (*)()` that calls
/// lookUpSystemFontSoon.
constexpr const char* kFontModuleName = "kelvarro-font";
constexpr const char* kFontModuleEntry = "kelvarro_font_soon";

}  // namespace kel::sdlfont
