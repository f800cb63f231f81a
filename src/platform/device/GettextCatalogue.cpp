#include "platform/device/GettextCatalogue.h"

#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/Log.h"

#ifndef KEL_LOCALE_DIR
#define KEL_LOCALE_DIR "locale"
#endif

namespace kel::desktop {
namespace {
constexpr const char* kDomain = "kelvarro";
}

std::string GettextCatalogue::defaultDir() {
    const char* dir = std::getenv("KELVARRO_LOCALEDIR");
    return dir && *dir ? dir : KEL_LOCALE_DIR;
}

bool GettextCatalogue::use(const std::string& language) {
    std::error_code ec;
    const auto mo = std::filesystem::path(dir_) / language / "LC_MESSAGES" / (std::string(kDomain) + ".mo");
    if (!std::filesystem::is_regular_file(mo, ec)) {
        log::error("catalogue: " + mo.string() + " is missing");
        return false;
    }
    // gettext takes the language from LANGUAGE, which it ignores under the
    // plain "C" locale; C.UTF-8 is always there and changes nothing but the
    // messages category. The texts come out UTF-8 whatever LC_CTYPE says.
    setenv("LANGUAGE", language.c_str(), 1);
    if (!std::setlocale(LC_MESSAGES, "C.UTF-8")) {
        log::error("catalogue: no C.UTF-8 locale for gettext");
        return false;
    }
    bindtextdomain(kDomain, dir_.c_str());
    bind_textdomain_codeset(kDomain, "UTF-8");
    return true;
}

std::string GettextCatalogue::find(const std::string& source) { return dgettext(kDomain, source.c_str()); }

}  // namespace kel::desktop
