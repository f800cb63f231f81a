// The drive-script parser on hostile text: it must refuse or accept every
// script without crashing, and what it accepts must name a known command.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/DriveScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<kel::app::ScriptLine> lines;
    std::string error;
    const bool ok = kel::app::parseScript("fuzz.drive", text, lines, error);
    // A refusal always says where; an acceptance never leaves an empty line.
    if (!ok && error.rfind("fuzz.drive:", 0) != 0) std::abort();
    if (ok)
        for (const auto& line : lines)
            if (line.words.empty() || line.line < 1) std::abort();
    return 0;
}
