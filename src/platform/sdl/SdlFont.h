// Finding the Japanese font and walking UTF-8 text code point by code point,
// shared by the renderer's text drawing and the glyph check used in tests.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct _TTF_Font;

namespace kel::sdlfont {

/// The font file to use: `setting` when it names a readable file, else a
/// Japanese font found by fontconfig. Empty (with an error logged) when there
/// is none.
std::string resolveFontFile(const std::string& setting);

/// Starts asking fontconfig for the system Japanese font on a thread of its
/// own, so that the first text drawn does not wait for fontconfig to read its
/// configuration. Any thread; later calls do nothing; resolveFontFile waits
/// for the answer when it needs it.
void lookUpSystemFontSoon();

/// True when `font` has a glyph for every visible code point of `utf8`;
/// otherwise `missing` (if given) lists the absent ones as "U+XXXX", blank
/// separated, each once.
bool hasEveryGlyph(_TTF_Font* font, const std::string& utf8, std::string* missing);

}  // namespace kel::sdlfont
