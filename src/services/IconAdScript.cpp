#include "services/IconAdScript.h"

#include <algorithm>
#include <cmath>

#include "engine/Builtins.h"
#include "engine/Log.h"
#include "services/MyEscapeAdManager.h"
#include "services/MyUtility.h"
#include "state/Settings.h"

namespace kel {
namespace {

Text* textOf(const ObjRef& r) {
    GameObject* o = r.get();
    return o ? o->getComponent<Text>() : nullptr;
}

// One UTF-8 code point starting at `i` (a broken byte counts as one).
size_t codePointLength(const std::string& s, size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    return i + n <= s.size() ? n : 1;
}

}  // namespace

std::string fitFeedText(const std::string& text, float fontSize, Vec2 box, float lineSpacing) {
    // The feed's names and caption come from the maker's host and can be any
    // length; the widget draws every line it breaks, so a long one would run
    // over the icons and the banner. The game's font sets ASCII at half an
    // em and everything else at one em, so the lines it will break into can
    // be counted here, word by word as it wraps.
    if (text.empty() || fontSize <= 0 || box.x <= 0) return text;
    int maxLines = std::max(1, static_cast<int>(std::lround(box.y / (fontSize * lineSpacing))));
    float lineEm = box.x / fontSize;
    const std::string ellipsis = "\u2026";
    int line = 1;
    float used = 0;
    size_t lastFit = 0;  // where the text may be cut with room for the ellipsis on the last line
    for (size_t i = 0; i < text.size();) {
        size_t n = codePointLength(text, i);
        bool ascii = n == 1 && static_cast<unsigned char>(text[i]) < 0x80;
        if (text[i] == '\n') {
            ++line;
            used = 0;
        } else {
            // An ASCII word moves to the next line whole, as the renderer wraps it.
            size_t wordEnd = i;
            float wordEm = ascii ? 0.5f : 1.0f;
            if (ascii && text[i] != ' ') {
                wordEnd = i + 1;
                while (wordEnd < text.size() && text[wordEnd] != ' ' && text[wordEnd] != '\n' &&
                       static_cast<unsigned char>(text[wordEnd]) < 0x80)
                    ++wordEnd;
                wordEm = 0.5f * static_cast<float>(wordEnd - i);
                n = wordEnd - i;
            }
            if (used > 0 && used + wordEm > lineEm && text[i] != ' ') {
                ++line;
                used = 0;
            }
            used += wordEm;
        }
        if (line > maxLines) break;
        if (line == maxLines && used + 1.0f <= lineEm) lastFit = i + n;
        if (line < maxLines) lastFit = i + n;
        i += n;
        if (i >= text.size()) return text;
    }
    std::string cut = text.substr(0, lastFit);
    while (!cut.empty() && (cut.back() == ' ' || cut.back() == '\n')) cut.pop_back();
    return cut + ellipsis;
}

namespace {
void setFeedText(Text* t, const std::string& text) {
    if (t) t->text = fitFeedText(text, t->fontSize, t->size, t->lineSpacing);
}

}  // namespace

void IconAdScript::describe(Fields& f) {
    f.add("img", img);
    f.add("iconNo", iconNo);
    f.add("appNameDispTxt", appNameDispTxt);
    f.state("isIconFinished", [this] { return Json(isIconFinished); });
    f.state("appName", [this] {
        Text* t = textOf(appNameDispTxt);
        return Json(t ? t->text : std::string{});
    });
    f.state("shownId", [this] { return Json(shownId_); });
}

void IconAdScript::methods(Methods& m) {
    m.add("pushIcon", [this](const CallArg&) { pushIcon(); });
}

void IconAdScript::Awake() { show(false); }

void IconAdScript::show(bool on) {
    if (GameObject* o = img.get()) o->setActive(on);
    if (GameObject* o = appNameDispTxt.get()) o->setActive(on);
}

void IconAdScript::Update() {
    if (isIconFinished) return;
    MyEscapeAdManager* ads = MyEscapeAdManager::Instance();
    if (!ads) return;
    const auto& list = ads->adSettingsContList;
    if (iconNo >= 0 && iconNo < static_cast<int>(list.size())) {
        const AdSettingContainer& e = list[static_cast<size_t>(iconNo)];
        if (e.id.empty() || !e.iconSprite) return;
        setFeedText(textOf(appNameDispTxt), MyUtility::isJpn() ? e.dispName : e.dispName_en);
        GameObject* o = img.get();
        if (Image* picture = o ? o->getComponent<Image>() : nullptr) picture->sprite = e.iconSprite->path;
        show(true);
        shownId_ = e.id;
        isIconFinished = true;
    } else if (ads->isNetworkError) {
        isIconFinished = true;  // nothing will come for this icon: it stays hidden
    }
}

void IconAdScript::pushIcon() {
    if (shownId_.empty()) return;
    if (MyUtility* u = MyUtility::Instance()) u->JumpURL(settings().feedHost + "/link/" + shownId_ + ".html");
}

void IconAdTitleScript::describe(Fields& f) { f.add("title", title); }

void IconAdTitleScript::Awake() {
    MyEscapeAdManager* ads = MyEscapeAdManager::Instance();
    if (!ads) return;
    const std::string& caption = MyUtility::isJpn() ? ads->title : ads->title_en;
    if (caption.empty()) return;
    setFeedText(textOf(title), caption);
}

}  // namespace kel
