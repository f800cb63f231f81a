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
    if (dir && *dir) return dir;
    // The build's own catalogues while it is run from its folder; once
    // installed, the system's locale folder the package puts them in.
    std::error_code ec;
    if (std::filesystem::is_directory(KEL_LOCALE_DIR, ec)) return KEL_LOCALE_DIR;
    // Installed: the locale folder of the tree the game lies in (/usr/games
    // and /usr/share/locale), as its assets are found beside it.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const auto beside = exe.parent_path().parent_path() / "share" / "locale";
        if (std::filesystem::is_directory(beside, ec)) return beside.string();
    }
    return KEL_INSTALL_LOCALE_DIR;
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
