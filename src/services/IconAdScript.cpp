#include "services/IconAdScript.h"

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
        if (Text* t = textOf(appNameDispTxt)) t->text = MyUtility::isJpn() ? e.dispName : e.dispName_en;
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
    if (Text* t = textOf(title)) t->text = caption;
}

}  // namespace kel
