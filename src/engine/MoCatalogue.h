// The compiled catalogues read straight from their bytes, where the C
// library has no gettext (the page, Android): msgfmt's .mo format is a
// sorted table of string pairs, so the reader is a few lines.
#pragma once
#include <string>
#include <unordered_map>

#include "engine/Catalogue.h"

namespace kel::catalogue {

/// Reads asset "locale/LANG/LC_MESSAGES/kelvarro.mo" (the page build packs
/// it, in gettext's own layout) through the file system.
class MoCatalogue : public Reader {
public:
    bool use(const std::string& language) override;
    std::string find(const std::string& source) override;

    /// Takes the pairs of a .mo file's bytes (either byte order); false, with
    /// the reason in `why` and nothing kept, for bytes that are no .mo file.
    bool load(const std::string& bytes, std::string& why);

private:
    std::unordered_map<std::string, std::string> texts_;
};

}  // namespace kel::catalogue
