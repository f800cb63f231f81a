// The player's language and the lookup of a player text in its catalogue.
// Japanese is the language the texts are written in: in Japanese a lookup
// gives its text back unchanged. The other languages' catalogues (po/*.po)
// are read by the platform, which installs its reader here.
#pragma once
#include <string>

/// Marks a literal as player text for xgettext (po/update.sh) without
/// translating it: the lookup happens where the text is shown.
#define N_(text) text

namespace kel::catalogue {

/// What a platform reads the compiled catalogues with.
class Reader {
public:
    virtual ~Reader() = default;
    /// Prepares the catalogue of `language` ("en"); false when it cannot be had.
    virtual bool use(const std::string& language) = 0;
    /// The translation of `source` in the catalogue in use; `source` itself
    /// when the catalogue has none.
    virtual std::string find(const std::string& source) = 0;
};

/// Installs the platform's reader (null: none; every text stays Japanese).
/// The caller keeps it alive while installed.
void setReader(Reader* reader);

/// Plays in `code` ("ja" or "en"; anything else counts as "en"). Called once
/// at start-up, before any text is shown.
void setLanguage(const std::string& code);

/// The language in force: "ja" (the default) or "en".
const std::string& language();

/// `source` in the language in force; `source` itself in Japanese, and
/// where the catalogue has no translation for it (a missing text stays
/// readable, in Japanese, rather than vanishing).
std::string tr(const std::string& source);

}  // namespace kel::catalogue
