/*
 * Translates Japanese source texts through a Reader set from outside, which is not owned here and
 * must outlive its use.
 */
#include "engine/Catalogue.h"

#include "engine/Log.h"

namespace kel::catalogue {
namespace {

std::string& current() {
    static std::string lang = "ja";
    return lang;
}

Reader*& reader() {
    static Reader* r = nullptr;
    return r;
}

bool& ready() {
    static bool r = false;
    return r;
}

// Both setters run this, so they may come in either order; ready() is true only with a non-null
// reader, which tr() relies on.
void prepare() {
    ready() = current() != "ja" && reader() && reader()->use(current());
    if (current() != "ja" && !ready())
        log::error("catalogue: no " + current() + " catalogue to be read; texts stay in Japanese");
}

}  // namespace

void setReader(Reader* r) {
    reader() = r;
    prepare();
}

void setLanguage(const std::string& code) {
    current() = code == "ja" ? "ja" : "en";
    prepare();
}

const std::string& language() { return current(); }

std::string tr(const std::string& source) {
    if (!ready() || source.empty()) return source;
    return reader()->find(source);
}

}  // namespace kel::catalogue
