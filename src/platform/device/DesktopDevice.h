// The device services of a desktop: pages open in the system browser, the
// system language comes from the preferred locales, and the share sheet is
// the pictures folder plus the clipboard. Test runs (drive scripts,
// headless) record what they were asked and open nothing.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/backend/Device.h"

namespace kel::desktop {

/// What the device asks of the desktop's windowing library, given by the
/// app. A hook left empty is a desktop without that service.
struct DesktopHooks {
    /// Starts opening an address in the browser; false with the reason
    /// when that cannot even start.
    std::function<bool(const std::string& url, std::string& error)> openPage;
    /// The addresses started above that no browser took, since the last call.
    std::function<std::vector<std::string>()> pageFailures;
    /// True while an address started above may still turn out a failure.
    std::function<bool()> pagesPending;
    /// Puts text on the clipboard; false with the reason (empty: no window
    /// is there to own a clipboard).
    std::function<bool(const std::string& text, std::string& error)> copyText;
    /// The language code of the desktop's first preferred locale, "" if none.
    std::function<std::string()> preferredLanguage;
};

struct DesktopConfig {
    /// "ja" or "en" to override the system's preferred language; "" keeps it.
    std::string lang;
    /// Package names that count as installed (one a line in the tester's file).
    std::vector<std::string> installed;
    bool offline = false;
    /// False in drive scripts and headless runs: addresses are recorded, never opened.
    bool openPages = true;
    /// A window exists, so the clipboard can be reached.
    bool window = false;
    /// Where shared pictures go; "" means $XDG_PICTURES_DIR, else ~/Pictures.
    std::string picturesDir;
    DesktopHooks hooks;
};

class DesktopDevice final : public IDevice {
public:
    explicit DesktopDevice(DesktopConfig config);

    // A desktop has no native one-button dialog that fits the game (it
    // draws its own) and no store: the review request fails at once, as on
    // a phone without a store. Those calls keep IDevice's defaults.
    void openUrl(const std::string& url) override;
    void share(const std::string& text, const std::string& url, const std::string& imagePath) override;
    std::string systemLanguage() override;
    bool isInstalled(const std::string& packageName) override;
    bool networkReachable() override;
    ShareReceipt lastShareReceipt() override { return receipt_; }
    std::optional<PageFailure> takePageFailure() override;
    bool pagesPending() override;

    /// The last address that was let through (opened, or recorded in a test run).
    const std::string& lastOpenedUrl() const { return lastUrl_; }
    /// The text of the last share, "" before any.
    const std::string& lastShareText() const { return lastShareText_; }

private:
    DesktopConfig config_;
    std::string lastUrl_;
    std::string lastShareText_;
    ShareReceipt receipt_;
    std::vector<PageFailure> pageFailures_;

    void pageFailed(const std::string& url);
};

/// The folder shared pictures go to: `configured`, else $XDG_PICTURES_DIR
/// when it is absolute, else $HOME/Pictures; "" when none can be named.
std::string picturesFolder(const std::string& configured);
/// Copies `from` into `folder` (made if missing) as `stem`-DATE-TIME.png, or
/// with -2, -3, ... after it when that name is taken: never overwrites.
/// The full path written, "" on failure (logged).
std::string savePictureCopy(const std::string& from, const std::string& folder, const std::string& stem);

}  // namespace kel::desktop
