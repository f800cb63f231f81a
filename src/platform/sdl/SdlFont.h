// Finding the Japanese font and walking UTF-8 text code point by code point,
// shared by the renderer's text drawing and the glyph check used in tests.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct _TTF_Font;

namespace kel::sdlfont {

/// The font file to use: `setting` when it names a readable file, else for
/// English the Latin sans face, else (and for Japanese) a Japanese font found
/// by fontconfig. Empty (with an error logged) when there is none.
std::string resolveFontFile(const std::string& setting);

/// Opens `file` at `px` pixels (null on failure, TTF_GetError says why), and
/// closes a font so opened. The file is mapped into memory once for all the
/// fonts opened from it. Any thread: the font library's faces are made and
/// let go one at a time, so two renderers on two threads may each open their
/// own. A font itself is used by one thread only.
_TTF_Font* openFont(const std::string& file, int px);
void closeFont(_TTF_Font* font);

/// True when `font` has a glyph for every visible code point of `utf8`;
/// otherwise `missing` (if given) lists the absent ones as "U+XXXX", blank
/// separated, each once.
bool hasEveryGlyph(_TTF_Font* font, const std::string& utf8, std::string* missing);

}  // namespace kel::sdlfont
