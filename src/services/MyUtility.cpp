/*
 * Player actions start work here and return at once; what needs waiting for is carried on by
 * Update. Three such tasks exist side by side: the screenshot share, the review flow and the watch
 * on opened pages, each remembered in a member that says whether it is still running. Fallback
 * dialogs and notices are built from templates, kept across scene changes and held through
 * ObjRefs, which are tested before use because the object may have gone in the meantime.
 */
#include "services/MyUtility.h"

#include <vector>

#include "engine/Builtins.h"
#include "engine/Catalogue.h"
#include "engine/Engine.h"
#include "engine/backend/Device.h"
#include "engine/backend/FileSystem.h"
#include "engine/Log.h"
#include "engine/Wake.h"
#include "engine/Scene.h"
#include "engine/Tween.h"
#include "services/AdManager.h"
#include "state/Settings.h"

namespace kel {

void MessageDialog::describe(Fields& f) { f.add("messageText", messageText); }

void MessageDialog::methods(Methods& m) {
    m.add("closeMessageDialog", [this](const CallArg&) { closeMessageDialog(); });
}

// The text goes through the catalogue here, so callers pass the source text and message() gives
// back what is shown, which may differ from it.
void MessageDialog::setMessage(const std::string& message) {
    GameObject* o = messageText.get();
    Text* t = o ? o->getComponent<Text>() : nullptr;
    if (!t) {
        log::error("MessageDialog: no message Text to show \"" + message + "\" in");
        return;
    }
    t->text = catalogue::tr(message);
}

std::string MessageDialog::message() const {
    GameObject* o = messageText.get();
    Text* t = o ? o->getComponent<Text>() : nullptr;
    return t ? t->text : std::string{};
}

// The back key is not released here but in OnDestroy, so the hold also ends when the dialog is
// removed some other way.
void MessageDialog::closeMessageDialog() {
    if (World* w = World::current()) w->destroy(gameObject());
}

void MessageDialog::Awake() {
    if (Engine* e = Engine::tryGet()) {
        e->holdBackKey();
        // Remembers that the hold was really taken. Without an engine there is none, and OnDestroy
        // must then release nothing.
        holdsBack_ = true;
    }
}

void MessageDialog::OnDestroy() {
    if (!holdsBack_) return;
    // Cleared before the release, so one hold is given back at most once.
    holdsBack_ = false;
    if (Engine* e = Engine::tryGet()) e->releaseBackKey();
}

void PositiveButtonListner::onClick(int, int) {
    if (utility_) utility_->JumpReviewPage();
}

void MyUtility::describe(Fields& f) { f.add("APPID_IOS", APPID_IOS); }

void MyUtility::Init() {
    if (World* w = World::current()) w->dontDestroyOnLoad(gameObject());
}

// A native dialog ends the method early and is not entered in dialogs_, so currentDialogText()
// knows only the dialogs drawn by the game.
void MyUtility::ShowMessageDialog(std::string message) {
    if (device().showNativeDialog(message)) {
        log::debug("ShowMessageDialog: " + message);
        return;
    }
    World* w = World::current();
    GameObject* obj = w ? w->instantiate("Prefabs/MessageDialog", nullptr) : nullptr;
    MessageDialog* dlg = obj ? obj->getComponent<MessageDialog>() : nullptr;
    // One test covers every failure: no world gives no object, and no object gives no component.
    // An object that lacks the component is removed again, and obj being set implies that w is
    // too.
    if (!dlg) {
        log::error("MyUtility: the message dialog could not be made; message was \"" + message + "\"");
        if (obj) w->destroy(obj);
        return;
    }
    dlg->setMessage(message);
    // Like a native dialog it stays over any scene change until its OK is tapped.
    w->dontDestroyOnLoad(obj);
    // Drops the references to dialogs already gone, so the list does not grow with every message
    // shown.
    std::erase_if(dialogs_, [](const ObjRef& r) { return !r; });
    dialogs_.push_back(ObjRef(obj));
    log::debug("ShowMessageDialog: " + message);
}

std::string MyUtility::currentDialogText() const {
    for (auto it = dialogs_.rbegin(); it != dialogs_.rend(); ++it) {
        GameObject* o = it->get();
        // A dialog closed in this frame can still be reached until its removal is carried out.
        // With A under B and B just closed, the answer is the text of A.
        if (!o || o->destroyPending()) continue;
        if (auto* d = o->getComponent<MessageDialog>()) return d->message();
    }
    return {};
}

void MyUtility::Update() {
    if (sharing_) resumeShare();
    if (review_ != Review::Idle) resumeReview();
    if (watchingPages_) watchPages();
    // All wait on something outside that is looked at once a frame.
    if (sharing_ || review_ != Review::Idle || watchingPages_) wake::soon();
}

void MyUtility::ShareWithScreenShot(std::string message) {
    // Copied first and moved second; the other way round shareTxt would get the emptied string.
    shareTxt = message;
    lastShare_ = std::move(message);
    log::debug("ShareWithScreenShot: " + lastShare_);
    // A second share while one waits starts over: the earlier capture is
    // deleted with the file, so its picture can never go out with this text.
    _Share();
}

void MyUtility::SaveScreenShot() {
    IFileSystem& fs = fileSystem();
    // The existence of this file is the sign resumeShare() waits for, so a leftover would pass for
    // the new capture.
    if (fs.dataExists("image.png") && !fs.removeData("image.png"))
        log::error("ShareWithScreenShot: the old screenshot could not be deleted");
    if (Engine* e = Engine::tryGet())
        e->captureAtEndOfFrame(fs.dataPath("image.png"));
    else
        log::error("ShareWithScreenShot: no engine to capture the screen");
}

void MyUtility::_Share() {
    imgPath = fileSystem().dataPath("image.png");
    SaveScreenShot();
    waitCount = 0;
    // No task is running until the old file is known to be gone, so the early return below leaves
    // nothing for Update to resume.
    sharing_ = false;
    if (fileSystem().dataExists("image.png")) {
        // Still there right after the delete: that is the earlier share's
        // picture, and it must not go out with this text. Share the text alone.
        log::error("ShareWithScreenShot: the old screenshot is still there; sharing the text only");
        openShareSheet(false);
        return;
    }
    sharing_ = true;
    Engine* e = Engine::tryGet();
    shareStartFrame_ = e ? e->frameCount() : 0;
}

// Counts one look at the file per call. Started in frame 100 and called once a frame, it looks in
// frames 101 to 700 and gives up waiting in frame 701, when waitCount has reached 600.
void MyUtility::resumeShare() {
    // The frame the task started in is not a frame waited, even when the
    // service's tick comes after the tap in it.
    if (Engine* e = Engine::tryGet(); e && e->frameCount() == shareStartFrame_) return;
    if (waitCount >= kShareWaitFrames) {
        log::error("ShareWithScreenShot: no screenshot after " + std::to_string(kShareWaitFrames) +
                   " frames; sharing without it");
        openShareSheet();
        return;
    }
    ++waitCount;
    if (fileSystem().dataExists("image.png")) openShareSheet();
}

void MyUtility::openShareSheet(bool withPicture) {
    // Ends the task before the sheet opens, so each share opens it once.
    sharing_ = false;
    device().share(shareTxt, "", withPicture ? imgPath : std::string{});
    IDevice::ShareReceipt receipt = device().lastShareReceipt();
    lastSharePicture_ = receipt.savedPicture;
    if (receipt.needsNotice) showShareNotice(receipt);
}

// Builds the notice from what the receipt reports, one translated line per fact. A saved picture
// and a copied text give two lines; if nothing applies, the notice says that sharing failed.
void MyUtility::showShareNotice(const IDevice::ShareReceipt& r) {
    World* w = World::current();
    if (!w) return;
    std::string text;
    auto line = [&](const char* source) {
        if (!text.empty()) text += "\n";
        text += catalogue::tr(source);
    };
    if (!r.savedPicture.empty()) line(N_("画像を保存しました"));
    if (r.textCopied) line(N_("テキストをコピーしました"));
    if (r.textCopied && r.textGoesWithGame) line(N_("（ゲームを閉じると消えます）"));
    if (text.empty()) line(N_("共有できませんでした"));
    showNotice(text, "share notice");
}

void MyUtility::showNotice(const std::string& text, const char* what) {
    World* w = World::current();
    if (!w) return;
    // The old notice goes before the new one is built, so two never overlap; it is gone even if
    // the new one cannot be made.
    if (GameObject* old = notice_.get()) w->destroy(old);
    GameObject* obj = w->instantiate("Prefabs/ShareNotice", nullptr);
    GameObject* t = obj ? obj->findChild("panel/message") : nullptr;
    Text* label = t ? t->getComponent<Text>() : nullptr;
    if (!label) {
        log::error(std::string("MyUtility: the ") + what + " could not be made; it said \"" + text + "\"");
        if (obj) w->destroy(obj);
        return;
    }
    label->text = text;
    w->dontDestroyOnLoad(obj);
    // Two seconds on screen, the last few tenths fading out.
    w->destroyAfter(obj, 2.0f);
    if (auto* group = obj->getComponent<CanvasGroup>(); group && Engine::tryGet()) {
        // The fade starts at 1.7 s and lasts 0.3 s, so it ends at the 2.0 s when the object is
        // removed. The three numbers must be changed together. A template without a CanvasGroup
        // simply disappears at the end.
        Engine::get().timers().delay(obj, 1.7f, [obj, group] {
            tween::floatTo(
                obj, [group] { return group->alpha; }, [group](float a) { group->alpha = a; }, 0.0f, 0.3f);
        });
    }
    notice_ = ObjRef(obj);
    log::debug(std::string(what) + ": " + text);
}

std::string MyUtility::shareNoticeText() const {
    GameObject* o = notice_.get();
    if (!o || o->destroyPending()) return {};
    GameObject* t = o->findChild("panel/message");
    Text* label = t ? t->getComponent<Text>() : nullptr;
    return label ? label->text : std::string{};
}

void MyUtility::JumpURL(std::string url) {
    lastUrl_ = std::move(url);
    device().openUrl(lastUrl_);
    watchingPages_ = true;
    // Looks once right away, so a failure the device already knows of is told now; later ones are
    // found by Update.
    watchPages();
}

void MyUtility::watchPages() {
    // Takes all waiting failures in one go. Each notice replaces the one before, so after several
    // failures the last stays on screen.
    while (std::optional<IDevice::PageFailure> f = device().takePageFailure()) {
        std::string text = catalogue::tr(N_("ページを開けませんでした"));
        if (f->addressCopied) text += "\n" + catalogue::tr(N_("アドレスをコピーしました"));
        showNotice(text, "page notice");
    }
    // Asked after the queue is emptied; the watch goes on only while some page is still undecided.
    watchingPages_ = device().pagesPending();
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
    // An empty name is answered without asking the device.
    if (appName.empty()) return false;
    return device().isInstalled(appName);
}

void MyUtility::JumpReviewPage() {
    const Settings& s = settings();
    JumpURL(s.storeHost + "/store/apps/details?id=" + s.appId);
}

void MyUtility::ShowReviewDialog() {
    // Counts calls, not flows: it rises even on the development host or while a flow is already
    // running.
    ++reviewRequests_;
    if (isDevelopmentHost()) {
        log::debug("show revie dialog");
        return;
    }
    if (review_ != Review::Idle) return;  // one flow at a time; the store decides anyway
    device().requestReviewFlow();
    review_ = Review::Requesting;
}

// Nothing of the outcome reaches the player or the game: a failed request
// (no store, no network) ends the task without a word.
void MyUtility::resumeReview() {
    // Request and launch are separate steps, and the return after launching leaves the launch
    // result to a later call. Once launched, any result but Pending ends the task, success and
    // failure alike.
    if (review_ == Review::Requesting) {
        DeviceTask t = device().reviewRequest();
        if (t == DeviceTask::Pending) return;
        if (t == DeviceTask::Failed) {
            review_ = Review::Idle;
            return;
        }
        device().launchReviewFlow();
        review_ = Review::Launching;
        return;
    }
    if (device().reviewLaunch() != DeviceTask::Pending) review_ = Review::Idle;
}

}  // namespace kel
