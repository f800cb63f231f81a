#include "services/MyUtility.h"

#include <vector>

#include "engine/Builtins.h"
#include "engine/backend/Device.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "services/AdManager.h"
#include "state/Settings.h"

namespace kel {

void MessageDialog::describe(Fields& f) { f.add("messageText", messageText); }

void MessageDialog::methods(Methods& m) {
    m.add("closeMessageDialog", [this](const CallArg&) { closeMessageDialog(); });
}

void MessageDialog::setMessage(const std::string& message) {
    GameObject* o = messageText.get();
    Text* t = o ? o->getComponent<Text>() : nullptr;
    if (!t) {
        log::error("MessageDialog: no message Text to show \"" + message + "\" in");
        return;
    }
    t->text = message;
}

std::string MessageDialog::message() const {
    GameObject* o = messageText.get();
    Text* t = o ? o->getComponent<Text>() : nullptr;
    return t ? t->text : std::string{};
}

void MessageDialog::closeMessageDialog() {
    if (World* w = World::current()) w->destroy(gameObject());
}

void MyUtility::describe(Fields& f) { f.add("APPID_IOS", APPID_IOS); }

void MyUtility::Init() {
    if (World* w = World::current()) w->dontDestroyOnLoad(gameObject());
}

void MyUtility::ShowMessageDialog(std::string message) {
    World* w = World::current();
    GameObject* obj = w ? w->instantiate("Prefabs/MessageDialog", nullptr) : nullptr;
    MessageDialog* dlg = obj ? obj->getComponent<MessageDialog>() : nullptr;
    if (!dlg) {
        log::error("MyUtility: the message dialog could not be made; message was \"" + message + "\"");
        if (obj) w->destroy(obj);
        return;
    }
    dlg->setMessage(message);
    // Like a native dialog it stays over any scene change until its OK is tapped.
    w->dontDestroyOnLoad(obj);
    std::erase_if(dialogs_, [](const ObjRef& r) { return !r; });
    dialogs_.push_back(ObjRef(obj));
    log::debug("ShowMessageDialog: " + message);
}

std::string MyUtility::currentDialogText() const {
    for (auto it = dialogs_.rbegin(); it != dialogs_.rend(); ++it) {
        GameObject* o = it->get();
        if (!o || o->destroyPending()) continue;
        if (auto* d = o->getComponent<MessageDialog>()) return d->message();
    }
    return {};
}

void MyUtility::ShareWithScreenShot(std::string text) {
    shareTxt = text;
    lastShare_ = std::move(text);
    log::debug("ShareWithScreenShot: " + lastShare_);
}

void MyUtility::JumpURL(std::string url) {
    lastUrl_ = std::move(url);
    device().openUrl(lastUrl_);
}

void MyUtility::JumpPrivacy() { JumpURL(settings().feedHost + "/privacy"); }

void MyUtility::JumpMyStore() {
    const Settings& s = settings();
    JumpURL(s.storeHost + "/store/apps/developer?id=" + s.myStoreDeveloper);
}

bool MyUtility::isJpn() { return device().systemLanguage() == "Japanese"; }

// The ad front's switch for the development host stands for the whole game.
bool MyUtility::isDevelopmentHost() { return device().isDevelopmentHost() || AdManager::developmentHost; }

bool MyUtility::CheckInstalled(std::string appName) {
    if (appName.empty()) return false;
    return device().isInstalled(appName);
}

void MyUtility::JumpReviewPage() {
    const Settings& s = settings();
    JumpURL(s.storeHost + "/store/apps/details?id=" + s.appId);
}

void MyUtility::ShowReviewDialog() {
    ++reviewRequests_;
    log::debug("show revie dialog");
}

}  // namespace kel
