// The game's contacts with the phone: message dialogs, web and store pages,
// the review request, the screenshot share and a few device questions, all
// through the platform's device services. Where the platform has no native
// dialog or share sheet the game draws its own dialog and share notice.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/backend/Device.h"
#include "state/SingletonScript.h"

namespace kel {

class Text;

/// Sits on the template "Prefabs/MessageDialog"; its OK button closes it.
class MessageDialog : public Component {
public:
    const char* typeName() const override { return "MessageDialog"; }
    void describe(Fields& f) override;
    void methods(Methods& m) override;

    /// The Text that shows the message.
    ObjRef messageText;

    void setMessage(const std::string& message);
    std::string message() const;
    /// Removes the whole dialog; a second call does nothing more.
    void closeMessageDialog();

protected:
    // While it is open the back key does nothing: only OK closes it.
    void Awake() override;
    void OnDestroy() override;

private:
    bool holdsBack_ = false;
};

class MyUtility;

/// The listeners of a dialog's buttons, each made with the service; a
/// platform's dialog calls onClick on its own UI thread.
class DialogOkListner {
public:
    explicit DialogOkListner(MyUtility* utility) : utility_(utility) {}
    /// Nothing: the dialog closes itself.
    void onClick(int /*dialog*/, int /*which*/) {}

private:
    [[maybe_unused]] MyUtility* utility_;
};

class PositiveButtonListner {
public:
    explicit PositiveButtonListner(MyUtility* utility) : utility_(utility) {}
    /// Opens this game's store page.
    void onClick(int dialog, int which);

private:
    MyUtility* utility_;
};

class NegativeButtonListner {
public:
    explicit NegativeButtonListner(MyUtility* utility) : utility_(utility) {}
    void onClick(int /*dialog*/, int /*which*/) {}

private:
    [[maybe_unused]] MyUtility* utility_;
};

class NeuturalButtonListner {
public:
    explicit NeuturalButtonListner(MyUtility* utility) : utility_(utility) {}
    void onClick(int /*dialog*/, int /*which*/) {}

private:
    [[maybe_unused]] MyUtility* utility_;
};

class MyUtility : public SingletonScript<MyUtility> {
public:
    const char* typeName() const override { return "MyUtility"; }
    void describe(Fields& f) override;

    std::string APPID_IOS;
    /// The text of the share in progress.
    static inline std::string shareTxt;

    /// The longest wait for the screenshot file, in frames, before the share
    /// sheet opens without it.
    static constexpr int kShareWaitFrames = 600;

    /// Shows a one-button dialog with `message` ("\n" breaks lines); returns
    /// at once. Only its OK closes it; several stack.
    void ShowMessageDialog(std::string message);
    /// Shares `message` with a screenshot of this frame through the share sheet.
    void ShareWithScreenShot(std::string message);
    /// Opens `url` in the system browser; the device refuses all but https.
    void JumpURL(std::string url);
    /// The maker's privacy page.
    void JumpPrivacy();
    /// The store's page of the maker's other games.
    void JumpMyStore();
    /// The store page of this game.
    void JumpReviewPage();
    /// Starts the store's in-app review flow (fire and forget).
    void ShowReviewDialog();

    /// The device's system language is Japanese (Chinese and all others: false).
    static bool isJpn();
    static bool isiOS() { return false; }
    static float getIosVersion() { return 0; }
    /// True only in the development host, never on a device.
    static bool isDevelopmentHost();
    /// Deletes the old screenshot and asks for this frame to be captured
    /// into "image.png" of the data folder.
    static void SaveScreenShot();
    /// True when an installed application has exactly this package name
    /// (case-sensitive); false for an empty name.
    static bool CheckInstalled(std::string appName);

    /// Text of the newest dialog still open, or "" when none is.
    std::string currentDialogText() const;
    /// The text the last share asked for.
    const std::string& lastShareText() const { return lastShare_; }
    /// Where the last share sheet saved its picture ("" when none).
    const std::string& lastSharePicture() const { return lastSharePicture_; }
    const std::string& lastUrl() const { return lastUrl_; }
    int reviewRequests() const { return reviewRequests_; }
    bool sharing() const { return sharing_; }
    int shareWaitCount() const { return waitCount; }
    /// The text of the notice on screen (a share's, a page's), "" when none is.
    std::string shareNoticeText() const;

protected:
    void Init() override;
    void Update() override;

private:
    void loadData() {}
    void saveData() {}
    void _Share();
    /// One frame of the share task, from the frame after it started.
    void resumeShare();
    void openShareSheet(bool withPicture = true);
    void showShareNotice(const IDevice::ShareReceipt& receipt);
    /// The short notice near the bottom (the template "Prefabs/ShareNotice"),
    /// replacing one on screen; two seconds, then it fades. `what` names it in the log.
    void showNotice(const std::string& text, const char* what);
    /// Tells of each page that no browser took, while any may still fail.
    void watchPages();
    void resumeReview();

    // The share task.
    std::string imgPath;
    int waitCount = 0;
    bool sharing_ = false;
    uint64_t shareStartFrame_ = 0;

    // The review task.
    enum class Review { Idle, Requesting, Launching } review_ = Review::Idle;

    bool watchingPages_ = false;
    std::vector<ObjRef> dialogs_;
    ObjRef notice_;
    std::string lastShare_;
    std::string lastSharePicture_;
    std::string lastUrl_;
    int reviewRequests_ = 0;
};

}  // namespace kel
