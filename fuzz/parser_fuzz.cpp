// The feed's tree reader on whatever XML the parser makes of hostile text,
// read as the scanner reads values: entities left as written.
#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>

#include "engine/Log.h"
#include "services/MyEscapeAdManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (kel::log::setEcho(false), true);
    (void)quiet;
    kel::log::clear();
    pugi::xml_document doc;
    if (!doc.load_buffer(data, size, pugi::parse_default & ~pugi::parse_escapes)) return 0;
    kel::Parser::Parse(doc.document_element());
    return 0;
}
