// The desktop reads the compiled catalogues with the C library's gettext.
#pragma once
#include <string>

#include "engine/Catalogue.h"

namespace kel::desktop {

/// gettext on the catalogues of `localeDir` (LANG/LC_MESSAGES/kelvarro.mo).
/// Sets the process's LANGUAGE and its messages locale: one per process.
class GettextCatalogue : public catalogue::Reader {
public:
    explicit GettextCatalogue(std::string localeDir) : dir_(std::move(localeDir)) {}
    bool use(const std::string& language) override;
    std::string find(const std::string& source) override;

    /// $KELVARRO_LOCALEDIR when set, else the build's locale folder while it
    /// exists, else the installed one (PREFIX/share/locale).
    static std::string defaultDir();

private:
    std::string dir_;
};

}  // namespace kel::desktop
