#include "services/IconAdScript.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Builtins.h"
#include "engine/Log.h"
#include "engine/TextLayout.h"
#include "services/MyEscapeAdManager.h"
#include "services/MyUtility.h"
#include "state/Settings.h"

namespace kel {
namespace {

Text* textOf(const ObjRef& r) {
    GameObject* o = r.get();
    return o ? o->getComponent<Text>() : nullptr;
}

}  // namespace

std::string fitFeedText(const std::string& text, float fontSize, Vec2 box, float lineSpacing) {
    // The feed's names and caption come from the maker's host and can be any
    // length; the widget draws every line it breaks, so a long one would run
    // over the icons and the banner. The game's font sets ASCII at half an em
    // and everything else at one em, so the lines the renderer will break are
    // known here: the longest start of the text that, with the ellipsis,
    // breaks into no more lines than the box holds is what is shown.
    if (text.empty() || fontSize <= 0 || box.x <= 0) return text;
    const size_t maxLines = static_cast<size_t>(std::max(1L, std::lround(box.y / (fontSize * lineSpacing))));
    const int width = static_cast<int>(std::floor(box.x + 0.01f));
    auto measure = [&](const std::string& s) {
        float em = 0;
        for (size_t i = 0; i < s.size();) {
            uint32_t cp = 0;
            i = kel::text::nextCodePoint(s, i, cp);
            em += cp < 0x80 ? 0.5f : 1.0f;
        }
        return em * fontSize;
    };
    auto fits = [&](const std::string& s) {
        return kel::text::breakLines(s, width, measure).size() <= maxLines;
    };
    // No code point is narrower than half an em, so the box shows at most
    // this many (its lines full of the narrowest, and a break after each).
    // Whatever lies beyond is cut before anything is laid out: a name of a
    // megabyte costs no more than one that just overflows.
    const size_t perLine = static_cast<size_t>(width / (0.5f * fontSize)) + 1;
    const size_t mostShown = maxLines * (perLine + 1);
    std::vector<size_t> cuts;  // ends of the starts that may be shown, in order
    size_t end = 0;
    while (end < text.size() && cuts.size() <= mostShown) {
        uint32_t cp = 0;
        const size_t next = kel::text::nextCodePoint(text, end, cp);
        // Cut between code points, but not inside a Latin word.
        if (next >= text.size() || !kel::text::isWordByte(text[end]) || !kel::text::isWordByte(text[next]))
            cuts.push_back(next);
        end = next;
    }
    if (end >= text.size() && fits(text)) return text;
    const std::string ellipsis = "\u2026";
    for (auto it = cuts.rbegin(); it != cuts.rend(); ++it) {
        std::string head = text.substr(0, *it);
        while (!head.empty() && (head.back() == ' ' || head.back() == '\n')) head.pop_back();
        if (fits(head + ellipsis)) return head + ellipsis;
    }
    return ellipsis;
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
