// The phone's own services as the game asks for them: web and store pages,
// a native message dialog, the store's review flow, the share sheet, the
// system language, installed applications and network reachability. The
// desktop, the browser and Android (through JNI) each implement it; tests
// use a recording fake.
#pragma once
#include <string>

namespace kel {

/// The answer of an asynchronous store operation.
enum class DeviceTask { Pending, Succeeded, Failed };

/// The device services of one platform.
///
/// Called on the frame thread only; an implementation may do the work on
/// another thread (Android builds its dialog on the UI thread) but never
/// calls back into the game. Nothing is owned across calls. No call throws
/// or reports an error to its caller: failures log a line and answer as
/// "nothing happened" (false, empty, Failed).
class IDevice {
public:
    virtual ~IDevice() = default;

    /// Opens `url` in the system's browser (or the app registered for it);
    /// returns at once. Only https addresses are opened; anything else is
    /// refused with a log line.
    virtual void openUrl(const std::string& url) = 0;

    /// Shows a native one-button dialog with `message` ("\n" breaks lines)
    /// and an "OK" that only closes it; returns at once. False when this
    /// platform has no native dialog, so the game draws its own.
    virtual bool showNativeDialog(const std::string& message) = 0;

    /// Asks the store for a review flow; poll reviewRequest() until done.
    virtual void requestReviewFlow() = 0;
    virtual DeviceTask reviewRequest() = 0;
    /// Launches the flow the successful request gave; poll reviewLaunch().
    virtual void launchReviewFlow() = 0;
    virtual DeviceTask reviewLaunch() = 0;

    /// Opens the share sheet with a text, a URL (may be empty) and the full
    /// path of a picture (which may be missing, or "" to share the text
    /// alone); returns at once.
    virtual void share(const std::string& text, const std::string& url, const std::string& imagePath) = 0;

    /// The system's preferred language by its English name ("Japanese",
    /// "English", "Chinese", ...).
    virtual std::string systemLanguage() = 0;
    /// True when an installed application has exactly this package name
    /// (case-sensitive); false for an empty name.
    virtual bool isInstalled(const std::string& packageName) = 0;
    /// True when the network can be reached at all.
    virtual bool networkReachable() = 0;
    /// True only in the development host (an editor run), never on a device.
    virtual bool isDevelopmentHost() = 0;

    /// What the last share() did where the platform has no share sheet of
    /// its own and the game must tell the player itself. A platform with a
    /// real sheet keeps the default: no notice.
    struct ShareReceipt {
        bool needsNotice = false;  // the game shows a short notice of the two below
        std::string savedPicture;  // full path the picture was saved to, "" when none
        bool textCopied = false;   // the text went to the clipboard
    };
    virtual ShareReceipt lastShareReceipt() { return {}; }
};

/// The device services in force: a null device (nothing installed, no
/// language, nothing opens) until the platform installs its own.
IDevice& device();
/// Installs `d` (not owned; it must outlive its use); null restores the null device.
void setDevice(IDevice* d);

}  // namespace kel
