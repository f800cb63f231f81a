#include "platform/net/NetModule.h"

#include <new>

#include "platform/net/CurlHttpClient.h"

extern "C" __attribute__((visibility("default"))) kel::IHttpClient* kelvarro_net_open(const char* caFile) {
    try {
        return kel::net::makeCurlHttpClient(caFile != nullptr ? caFile : "").release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// The entry has the type the game calls it through.
[[maybe_unused]] static constexpr kel::netmodule::Entry kChecked = &kelvarro_net_open;
