// The phone's own services as the game asks for them: web and store pages,
// a native message dialog, the store's review flow, the share sheet, the
// system language, installed applications and network reachability. The
// desktop, the browser and Android (through JNI) each implement what they
// have; tests use a recording fake. Every call the game makes is written
// down in one record (deviceCalls), whichever device answers it.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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
///
/// Every call has a default here, what a platform without that service
/// does: nothing happens, and questions are answered "not available". A
/// platform overrides only the calls it really has, so a new call is added
/// here once, with its default.
class IDevice {
public:
    virtual ~IDevice() = default;

    /// Opens `url` in the system's browser (or the app registered for it);
    /// returns at once. Only https addresses are opened; anything else is
    /// refused with a log line. Default: a debug line, nothing opens.
    virtual void openUrl(const std::string& url);

    /// Shows a native one-button dialog with `message` ("\n" breaks lines)
    /// and an "OK" that only closes it; returns at once. False when this
    /// platform has no native dialog, so the game draws its own (default).
    virtual bool showNativeDialog(const std::string& message);

    /// Asks the store for a review flow; poll reviewRequest() until done.
    /// Default: no store, the request fails at once.
    virtual void requestReviewFlow() {}
    virtual DeviceTask reviewRequest() { return DeviceTask::Failed; }
    /// Launches the flow the successful request gave; poll reviewLaunch().
    virtual void launchReviewFlow() {}
    virtual DeviceTask reviewLaunch() { return DeviceTask::Failed; }

    /// Opens the share sheet with a text, a URL (may be empty) and the full
    /// path of a picture (which may be missing, or "" to share the text
    /// alone); returns at once. Default: nothing is shared.
    virtual void share(const std::string& text, const std::string& url, const std::string& imagePath);

    /// The system's preferred language by its English name ("Japanese",
    /// "English", "Chinese", ...); "" when unknown (default).
    virtual std::string systemLanguage() { return {}; }
    /// True when an installed application has exactly this package name
    /// (case-sensitive); false for an empty name, and by default.
    virtual bool isInstalled(const std::string& packageName);
    /// True when the network can be reached at all (default: false).
    virtual bool networkReachable() { return false; }
    /// True only in the development host (an editor run), never on a device.
    virtual bool isDevelopmentHost() { return false; }

    /// What the last share() did where the platform has no share sheet of
    /// its own and the game must tell the player itself. A platform with a
    /// real sheet keeps the default: no notice.
    struct ShareReceipt {
        bool needsNotice = false;  // the game shows a short notice of the two below
        std::string savedPicture;  // full path the picture was saved to, "" when none
        bool textCopied = false;   // the text went to the clipboard
        bool textGoesWithGame = false;  // and leaves it when the game quits
    };
    virtual ShareReceipt lastShareReceipt() { return {}; }

    /// An address openUrl let through that no browser took after all
    /// (found out after the call returned), oldest first, taken off the
    /// list as it is answered; where the platform could, it put the
    /// address on the clipboard. Polled; default: none ever.
    struct PageFailure {
        std::string url;
        bool addressCopied = false;
    };
    virtual std::optional<PageFailure> takePageFailure() { return std::nullopt; }
    /// True while an address opened may still turn out a failure (default: false).
    virtual bool pagesPending() { return false; }
};

/// The device services in force, as the game calls them: every request
/// (page opens, dialogs, review request and launch, shares, installed-app
/// checks) is written down in deviceCalls() and handed to the installed
/// device, or to a null device (every default above) when none is.
IDevice& device();
/// Installs `d` (not owned; it must outlive its use); null restores the null device.
void setDevice(IDevice* d);
/// The device installed now (the null device when none is), without the
/// record in front of it.
IDevice& installedDevice();

/// One request made of the device: the call's name (the IDevice function),
/// the frame it was made on, what it was given, and its answer when it
/// has one (whether the dialog was shown, the package installed).
struct DeviceCall {
    std::string call;
    uint64_t frame = 0;
    std::vector<std::pair<std::string, std::string>> args;
    std::optional<bool> answer;
};
/// Every request made since start-up (or clearDeviceCalls), oldest first;
/// at most kMostDeviceCalls, the oldest let go beyond.
const std::vector<DeviceCall>& deviceCalls();
void clearDeviceCalls();
constexpr size_t kMostDeviceCalls = 10000;
/// What names the frame of each request: the running game's frame counter
/// (empty: frame 0).
void setDeviceFrameSource(std::function<uint64_t()> frame);

}  // namespace kel
