// How a block of text breaks into lines, for every renderer alike: at "\n",
// and wherever the next code point would overflow the width (Japanese has no
// spaces, so any code point boundary is a break); a Latin word is kept whole
// when its line has a space to break at. The renderer supplies the widths.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kel::text {

/// The byte after the UTF-8 code point at `i`; `cp` gets the code point, or
/// U+FFFD for a broken sequence (which then counts as one byte).
size_t nextCodePoint(const std::string& s, size_t i, uint32_t& cp);

/// True for a byte of a Latin word (ASCII, not a space or a tab).
bool isWordByte(char c);

/// Width of a run of text in pixels, as the renderer will draw it.
using Measure = std::function<float(const std::string&)>;

/// The lines of `text` in a box `maxWidth` pixels wide (0 or less: break
/// only at "\n"). Spaces at a break belong to neither line; a "\r" before a
/// "\n" is dropped.
std::vector<std::string> breakLines(const std::string& text, int maxWidth, const Measure& measure);

}  // namespace kel::text
