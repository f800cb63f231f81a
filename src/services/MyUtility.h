// The game's contacts with the phone: message dialogs, web and store pages,
// the review request and the screenshot share. On this host the dialog is
// drawn in the game itself and the rest are recorded and logged, so the
// drive script can see what a device would have been asked to do.
#pragma once
#include <string>
#include <vector>

#include "engine/Object.h"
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
};

class MyUtility : public SingletonScript<MyUtility> {
public:
    const char* typeName() const override { return "MyUtility"; }
    void describe(Fields& f) override;

    std::string APPID_IOS;
    static inline std::string shareTxt;

    /// Shows a one-button dialog with `message` ("\n" breaks lines); returns at once.
    void ShowMessageDialog(std::string message);
    void ShareWithScreenShot(std::string text);
    /// Opens `url` in the system browser; the device refuses all but https.
    void JumpURL(std::string url);
    /// The maker's privacy page.
    void JumpPrivacy();
    /// The store's page of the maker's other games.
    void JumpMyStore();
    /// The store page of this game.
    void JumpReviewPage();
    void ShowReviewDialog();

    /// The device's system language is Japanese (Chinese and all others: false).
    static bool isJpn();
    static bool isiOS() { return false; }
    static float getIosVersion() { return 0; }
    /// True only in the development host, never on a device.
    static bool isDevelopmentHost();
    /// True when an installed application has exactly this package name
    /// (case-sensitive); false for an empty name.
    static bool CheckInstalled(std::string appName);

    /// Text of the newest dialog still open, or "" when none is.
    std::string currentDialogText() const;
    const std::string& lastShareText() const { return lastShare_; }
    const std::string& lastUrl() const { return lastUrl_; }
    int reviewRequests() const { return reviewRequests_; }

protected:
    void Init() override;

private:
    std::vector<ObjRef> dialogs_;
    std::string lastShare_;
    std::string lastUrl_;
    int reviewRequests_ = 0;
};

}  // namespace kel
