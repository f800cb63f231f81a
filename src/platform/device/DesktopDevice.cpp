/*
 * Desktop answers to the game's device calls, driven by a config of settings and optional hooks
 * that reach the windowing library. Opening a page records the address, then starts the browser
 * unless the config only records. Failures found at once and those the hook reports later both go
 * through pageFailed into one queue, which the game empties by polling takePageFailure. Sharing
 * copies the picture to a folder and the text to the clipboard, and leaves a receipt of what
 * worked. Nothing here takes a lock, so calls must not overlap across threads.
 */
#include "platform/device/DesktopDevice.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/DeviceNames.h"
#include "engine/Log.h"
#include "engine/PageAddress.h"

namespace kel::desktop {
namespace fs = std::filesystem;

namespace {

std::string stamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The format gives 8 + 1 + 6 = 15 characters for a four-digit year, plus the terminator.
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}

}  // namespace

std::string picturesFolder(const std::string& configured) {
    if (!configured.empty()) return configured;
    // The leading slash test also turns away an empty value; a relative path would depend on the
    // working directory.
    if (const char* x = std::getenv("XDG_PICTURES_DIR"); x && *x == '/') return x;
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/Pictures";
    return {};
}

std::string savePictureCopy(const std::string& from, const std::string& folder, const std::string& stem) {
    std::error_code ec;
    if (folder.empty()) {
        log::error("share: no pictures folder to save the picture in");
        return {};
    }
    fs::create_directories(folder, ec);
    // The folder itself is tested because create_directories also returns false when the folder
    // already exists.
    if (!fs::is_directory(folder, ec)) {
        log::error("share: cannot make the pictures folder " + folder);
        return {};
    }
    std::string base = (fs::path(folder) / (stem + "-" + stamp())).string();
    // The first try has no number, n = 2 gives "-2.png", and the last is "-999.png"; pictures
    // saved within the same second share a base and differ only here.
    for (int n = 1; n < 1000; ++n) {
        std::string target = base + (n == 1 ? "" : "-" + std::to_string(n)) + ".png";
        // copy_file without overwrite refuses a taken name atomically enough
        // for one player; a name that appears in between is simply skipped.
        if (fs::exists(target, ec)) continue;
        if (fs::copy_file(from, target, fs::copy_options::none, ec)) return target;
        if (ec == std::errc::file_exists) continue;
        // Other errors, such as a full disk, would likely meet the next name too, so the search
        // stops.
        log::error("share: cannot copy the picture to " + target + " (" + ec.message() + ")");
        return {};
    }
    log::error("share: every name for the picture in " + folder + " is taken");
    return {};
}

DesktopDevice::DesktopDevice(DesktopConfig config) : config_(std::move(config)) {}

void DesktopDevice::openUrl(const std::string& url) {
    if (!page::isPlainHttps(url)) {
        log::error("JumpURL: refused " + page::printable(url) + ": only https addresses are opened");
        return;
    }
    // Set before the openPages test so that recording runs see it too; a refused address leaves
    // the previous one in place.
    lastUrl_ = url;
    if (!config_.openPages) {
        log::debug("JumpURL: " + url + " (recorded, not opened)");
        return;
    }
    log::debug("JumpURL: " + url);
    // This reason stands when there is no hook, or when the hook fails without writing its own.
    std::string why = "no browser to open it";
    if (!config_.hooks.openPage || !config_.hooks.openPage(url, why)) {
        log::error("JumpURL: cannot open " + url + " (" + why + ")");
        pageFailed(url);
    }
}

// The player still wants the page: the address goes on the clipboard, to be
// pasted into a browser of their own choosing.
void DesktopDevice::pageFailed(const std::string& url) {
    PageFailure f{url, false};
    std::string why;
    if (config_.window && config_.hooks.copyText) {
        f.addressCopied = config_.hooks.copyText(url, why);
        if (!f.addressCopied && !why.empty()) log::error("JumpURL: cannot put the address on the clipboard (" + why + ")");
    }
    pageFailures_.push_back(std::move(f));
}

// Moves the hook's late failures into the queue first, so each gets its clipboard attempt, then
// hands out the oldest. One call returns one failure, so several need repeated calls until
// nullopt.
std::optional<IDevice::PageFailure> DesktopDevice::takePageFailure() {
    if (config_.hooks.pageFailures)
        for (const std::string& url : config_.hooks.pageFailures()) {
            log::error("JumpURL: no browser opened " + url);
            pageFailed(url);
        }
    if (pageFailures_.empty()) return std::nullopt;
    PageFailure f = std::move(pageFailures_.front());
    pageFailures_.erase(pageFailures_.begin());
    return f;
}

// Stays true while a failure waits in the queue, even after the hook has nothing more to report.
bool DesktopDevice::pagesPending() {
    return !pageFailures_.empty() || (config_.hooks.pagesPending && config_.hooks.pagesPending());
}

void DesktopDevice::share(const std::string& text, const std::string& url, const std::string& imagePath) {
    // Starting from a fresh receipt keeps an earlier share's picture path or copied flag from
    // showing up in this one.
    receipt_ = ShareReceipt{};
    receipt_.needsNotice = true;
    lastShareText_ = text;
    // The newline goes in only between two non-empty parts, so an address alone has no blank line
    // before it.
    if (!url.empty()) lastShareText_ += (text.empty() ? "" : "\n") + url;
    std::error_code ec;
    if (!imagePath.empty() && fs::is_regular_file(imagePath, ec))
        receipt_.savedPicture = savePictureCopy(imagePath, picturesFolder(config_.picturesDir), "kelvarro");
    else if (imagePath.empty())
        log::debug("share: no picture; sharing the text only");
    else
        log::error("share: the screenshot " + imagePath + " is missing; sharing the text only");
    if (config_.window && config_.hooks.copyText) {
        std::string why;
        if (config_.hooks.copyText(lastShareText_, why)) {
            receipt_.textCopied = true;
            // The window owns what it copied; with no clipboard manager
            // (most desktops have none) it goes when the window does.
            receipt_.textGoesWithGame = true;
        }
        else if (!why.empty())
            log::error("share: cannot put the text on the clipboard (" + why + ")");
    }
    log::debug("share: picture " +
               (receipt_.savedPicture.empty() ? std::string("none") : receipt_.savedPicture) + ", text " +
               (receipt_.textCopied ? "copied" : "not copied"));
}

std::string DesktopDevice::systemLanguage() {
    if (!config_.lang.empty()) return languageName(config_.lang);
    if (!config_.hooks.preferredLanguage) return "";
    const std::string code = config_.hooks.preferredLanguage();
    return code.empty() ? "" : languageName(code);
}

bool DesktopDevice::isInstalled(const std::string& packageName) {
    if (packageName.empty()) return false;
    return std::find(config_.installed.begin(), config_.installed.end(), packageName) !=
           config_.installed.end();
}

bool DesktopDevice::networkReachable() { return !config_.offline; }

}  // namespace kel::desktop
