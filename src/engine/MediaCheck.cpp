/*
 * Judges picture and sound files from their raw bytes, without decoding pixels or samples, and
 * answers with a problem text that is empty when no fault was found. pictureProblem picks the PNG
 * or SVG reader by file name, takes the declared size from it and holds that against the side
 * limit and the memory budget. readPictureSize builds on it for callers that need the size, and
 * soundProblem walks the chunks of a WAVE file.
 */
#include "engine/MediaCheck.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "engine/Assets.h"
#include "engine/Log.h"

namespace kel::media {
namespace {

// The caller must have checked that four bytes exist at `at`. Going through unsigned char keeps
// bytes above 127 from turning negative: 0, 0, 1, 2 gives 258.
uint32_t be32(const std::string& b, size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(b.data() + at);
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

uint32_t le32(const std::string& b, size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(b.data() + at);
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

std::string pngSize(const std::string& bytes, double& w, double& h) {
    static const unsigned char kMagic[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    static const unsigned char kEnd[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kMagic, 8) != 0) return "not a PNG file";
    // 33 bytes are the 8-byte signature plus the complete first chunk: 4 of length, 4 of type, 13
    // of data and 4 of checksum. That puts the type at 12, the width at 16 and the height at 20.
    if (bytes.size() < 33 || bytes.compare(12, 4, "IHDR") != 0) return "no PNG header";
    // The end chunk has to be the very last twelve bytes, so extra data after it is refused as
    // well.
    if (std::memcmp(bytes.data() + bytes.size() - 12, kEnd, 12) != 0) return "cut short: no end chunk";
    w = be32(bytes, 16);
    h = be32(bytes, 20);
    return {};
}

// The value of attribute `name` of the start tag `tag`, or "" when it has none.
std::string attribute(std::string_view tag, std::string_view name) {
    size_t i = 0;
    while (i < tag.size()) {
        while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
        const size_t start = i;
        while (i < tag.size() && tag[i] != '=' && !std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
        const std::string_view key = tag.substr(start, i - start);
        while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
        if (i >= tag.size() || tag[i] != '=') {
            ++i;
            continue;
        }
        ++i;
        while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
        if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) continue;
        // The value runs to the same kind of quote that opened it, so it may contain the other
        // kind.
        const size_t close = tag.find(tag[i], i + 1);
        if (close == std::string_view::npos) return {};
        if (key == name) return std::string(tag.substr(i + 1, close - i - 1));
        // Jumping past the value keeps text inside it, as in style="width:5", from being taken for
        // an attribute name.
        i = close + 1;
    }
    return {};
}

// A length as the SVG decoder reads it, in pixels at 96 per inch; false for a
// percentage or anything that is no length.
bool pixels(const std::string& text, double& out) {
    const char* s = text.c_str();
    while (std::isspace(static_cast<unsigned char>(*s))) ++s;
    char* end = nullptr;
    // strtod stops where the number does, and the rest must be a listed unit: "72pt" gives 96 and
    // "50%" fails. In "2em" the e has no digits after it, so it stays with the unit and the result
    // is 32. On failure out is untouched.
    const double v = std::strtod(s, &end);
    if (end == s || !std::isfinite(v)) return false;
    std::string unit(end);
    while (!unit.empty() && std::isspace(static_cast<unsigned char>(unit.back()))) unit.pop_back();
    static const std::pair<const char*, double> kUnits[] = {{"", 1},    {"px", 1},         {"pt", 96.0 / 72},
                                                            {"pc", 16}, {"mm", 96 / 25.4}, {"cm", 96 / 2.54},
                                                            {"in", 96}, {"em", 16},        {"ex", 8}};
    for (const auto& [name, scale] : kUnits) {
        if (unit == name) {
            out = v * scale;
            return true;
        }
    }
    return false;
}

// After the closing tag only blanks and comments may follow; anything else,
// or no closing tag, is a file cut short or run together with another.
bool closedProperly(const std::string& bytes) {
    // The last closing tag counts, so the end tags of nested <svg> elements do no harm.
    const size_t close = bytes.rfind("</svg");
    if (close == std::string::npos) return false;
    size_t i = bytes.find('>', close);
    if (i == std::string::npos) return false;
    for (++i; i < bytes.size();) {
        if (std::isspace(static_cast<unsigned char>(bytes[i]))) {
            ++i;
        } else if (bytes.compare(i, 4, "<!--") == 0) {
            const size_t end = bytes.find("-->", i + 4);
            if (end == std::string::npos) return false;
            i = end + 3;
        } else {
            return false;
        }
    }
    return true;
}

std::string svgSize(const std::string& bytes, double& w, double& h) {
    size_t start = bytes.find("<svg");
    // The name must end right after "<svg"; a longer element name that merely begins that way is
    // passed over.
    while (start != std::string::npos && start + 4 < bytes.size() &&
           !std::isspace(static_cast<unsigned char>(bytes[start + 4])) && bytes[start + 4] != '>')
        start = bytes.find("<svg", start + 4);
    if (start == std::string::npos) return "no <svg> element";
    const size_t end = bytes.find('>', start);
    if (end == std::string::npos) return "cut short inside the <svg> tag";
    if (!closedProperly(bytes)) return "cut short: no closing </svg>";
    const std::string_view tag = std::string_view(bytes).substr(start + 4, end - start - 4);

    double box[4] = {0, 0, 0, 0};
    bool hasBox = false;
    if (std::string vb = attribute(tag, "viewBox"); !vb.empty()) {
        const char* p = vb.c_str();
        hasBox = true;
        for (double& v : box) {
            while (*p == ',' || std::isspace(static_cast<unsigned char>(*p))) ++p;
            char* next = nullptr;
            v = std::strtod(p, &next);
            // One missing or non-finite number spoils the whole box. The remaining turns then
            // change nothing that matters, since hasBox is never set back to true.
            if (next == p || !std::isfinite(v)) hasBox = false;
            p = next;
        }
    }
    const bool hasW = pixels(attribute(tag, "width"), w);
    const bool hasH = pixels(attribute(tag, "height"), h);
    // A side without a usable length comes from the viewBox: width="100%" with viewBox "0 0 24 16"
    // gives 24. -1 marks a side with neither source. Zero passes here and is reported as empty by
    // pictureProblem.
    if (!hasW) w = hasBox ? box[2] : -1;
    if (!hasH) h = hasBox ? box[3] : -1;
    if (w < 0 || h < 0) return "no width and height or viewBox to size it by";
    return {};
}

}  // namespace

std::string pictureProblem(const std::string& file, const std::string& bytes, size_t maxBytes, int* outW,
                           int* outH) {
    const bool svg = file.size() > 4 && file.compare(file.size() - 4, 4, ".svg") == 0;
    double w = 0, h = 0;
    std::string problem = svg ? svgSize(bytes, w, h) : pngSize(bytes, w, h);
    if (!problem.empty()) return problem;
    // The decoder rounds a fractional size up.
    w = std::ceil(w);
    h = std::ceil(h);
    // Capped before the cast, because converting a double too large for long long is undefined and
    // an SVG can declare such a size.
    auto whole = [](double v) { return std::to_string(static_cast<long long>(std::min(v, 1e15))); };
    if (w < 1 || h < 1) return "declared size " + whole(w) + "x" + whole(h) + " is empty";
    if (w > kMaxPictureSide || h > kMaxPictureSide)
        return "declared size " + whole(w) + "x" + whole(h) + " is over the " +
               std::to_string(kMaxPictureSide) + " px limit a side";
    // Four bytes a pixel, reckoned in double so the product cannot wrap: 1024x1024 needs 4194304
    // bytes, exactly 4 MB.
    if (w * h * 4 > static_cast<double>(maxBytes))
        return "declared size " + whole(w) + "x" + whole(h) + " is over the picture budget of " +
               std::to_string(maxBytes >> 20) + " MB";
    // Written only on success; either pointer may be null.
    if (outW) *outW = static_cast<int>(w);
    if (outH) *outH = static_cast<int>(h);
    return {};
}

// The check comes first, so a broken file is refused before its size is used. The size from
// declaredPictureSize wins when there is one; otherwise the rounded-up size from the check is
// used.
bool readPictureSize(const std::string& file, const std::string& bytes, size_t maxBytes, float& w, float& h,
                     std::string& problem) {
    int declaredW = 0, declaredH = 0;
    problem = pictureProblem(file, bytes, maxBytes, &declaredW, &declaredH);
    if (!problem.empty()) return false;
    if (assets::declaredPictureSize(bytes, w, h)) return true;
    if (declaredW <= 0 || declaredH <= 0) return false;
    w = float(declaredW);
    h = float(declaredH);
    return true;
}

// A broken file gives an error naming it, and if nothing was shown the "missing" line drops to
// debug. With no problem known, a picture not shown is itself the error. Shown and without a
// problem, nothing is logged.
void logPictureLookup(const std::string& path, const std::string& file, const std::string& problem,
                      bool shown) {
    if (!problem.empty()) log::error("picture unreadable: " + file + " (" + problem + ")");
    // Said already, with its file, when the file is there but broken.
    if (!shown) (problem.empty() ? log::error : log::debug)("picture missing: " + path);
}

std::string soundProblem(const std::string& bytes) {
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return "not a RIFF WAVE file";
    bool format = false;
    // Chunks start after the 12-byte RIFF header, each with a 4-byte id and a 4-byte size. The
    // loop condition guarantees the 8 header bytes, so `room` cannot go below zero; fewer than 8
    // bytes left over are ignored.
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const uint64_t size = le32(bytes, at + 4);
        const uint64_t room = bytes.size() - at - 8;
        if (size > room) {
            std::string id = bytes.substr(at, 4);
            // The id may be arbitrary bytes, so unprintable ones are masked before they reach a
            // message.
            for (char& c : id)
                if (!std::isprint(static_cast<unsigned char>(c))) c = '?';
            return "cut short: the \"" + id + "\" chunk runs past the end";
        }
        if (bytes.compare(at, 4, "fmt ") == 0) {
            if (size < 16) return "format chunk too small";
            format = true;
        }
        // The walk ends at the data chunk: a format chunk must have come before it, and whatever
        // follows is not looked at.
        if (bytes.compare(at, 4, "data") == 0) return format ? "" : "no format chunk before the data";
        // Chunks are padded to an even length: a size of 5 moves on by 8 + 5 + 1 = 14 bytes.
        at += 8 + size + (size & 1);
    }
    return "no data chunk";
}

}  // namespace kel::media
