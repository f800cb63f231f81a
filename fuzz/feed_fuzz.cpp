// The house-ad feed's text scanner on hostile text: the feed comes from the
// network, so whatever arrives must be read or refused without a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/Log.h"
#include "services/MyEscapeAdManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (kel::log::setEcho(false), true);
    (void)quiet;
    kel::log::clear();
    kel::MyEscapeAdManager ads;
    ads.parseMyAdPlist(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
