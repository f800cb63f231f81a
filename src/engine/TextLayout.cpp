/*
 * Turns a block of text into display lines: each paragraph between line feeds is filled with code
 * points until the supplied measure exceeds the width, then cut there or at an earlier space.
 * Decoding steps over whole code points, so a valid character is never split between two lines.
 */
#include "engine/TextLayout.h"

namespace kel::text {

size_t nextCodePoint(const std::string& s, size_t i, uint32_t& cp) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b = byte(i);
    // The lead byte's top bits give the length: 0xE3 shifted by 4 is 0xE, so three bytes. A stray
    // continuation byte such as 0x81 matches none and gives 0.
    size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
        cp = 0xFFFD;
        return i + 1;
    }
    cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (size_t k = 1; k < len; ++k) {
        // Steps one byte, not k, so that a valid lead byte inside the broken sequence is still
        // read.
        if ((byte(i + k) & 0xC0) != 0x80) {
            cp = 0xFFFD;
            return i + 1;
        }
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    return i + len;
}

bool isWordByte(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u < 0x80 && u != ' ' && u != '\t';
}

std::vector<std::string> breakLines(const std::string& text, int maxWidth, const Measure& measure) {
    std::vector<std::string> lines;
    size_t from = 0;
    // The <= lets empty text, or text ending in a line feed, yield a final empty line.
    while (from <= text.size()) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        std::string para = text.substr(from, end - from);
        if (!para.empty() && para.back() == '\r') para.pop_back();
        from = end + 1;

        if (para.empty() || maxWidth <= 0) {
            lines.push_back(para);
            continue;
        }
        size_t start = 0;
        while (start < para.size()) {
            // Grow the line one code point at a time until it no longer fits.
            size_t pos = start, lastSpace = std::string::npos;
            while (pos < para.size()) {
                uint32_t cp = 0;
                size_t next = nextCodePoint(para, pos, cp);
                // The first code point is taken unmeasured; otherwise a box narrower than one
                // glyph would loop forever.
                if (pos > start && measure(para.substr(start, next - start)) > maxWidth) break;
                if (cp == ' ') lastSpace = pos;
                pos = next;
            }
            // With room for four equal glyphs, "ab cd" stops at pos 4; lastSpace is 2, so the
            // lines are "ab" and "cd".
            size_t cut = pos, resume = pos;
            if (pos < para.size()) {
                // A Latin word is not cut in two when the line has a space to break at.
                if (isWordByte(para[pos]) && isWordByte(para[pos - 1]) && lastSpace != std::string::npos &&
                    lastSpace > start) {
                    cut = lastSpace;
                    resume = lastSpace + 1;
                }
                // Spaces at a break belong to neither line.
                while (cut > start && para[cut - 1] == ' ') --cut;
                while (resume < para.size() && para[resume] == ' ') ++resume;
            }
            lines.push_back(para.substr(start, cut - start));
            start = resume;
        }
    }
    return lines;
}

}  // namespace kel::text
