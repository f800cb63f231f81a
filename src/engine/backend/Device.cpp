/*
 * Puts a recorder between the game and whichever device is installed. device() hands out the
 * recorder, which notes a request with its frame number and forwards it through the current
 * pointer. setDevice() only moves that pointer, so a reference the game already holds reaches the
 * new device on its next call.
 */
#include "engine/backend/Device.h"

#include "engine/Log.h"

namespace kel {

void IDevice::openUrl(const std::string& url) { log::debug("no device to open " + url); }
bool IDevice::showNativeDialog(const std::string&) { return false; }
void IDevice::share(const std::string&, const std::string&, const std::string&) {}
bool IDevice::isInstalled(const std::string&) { return false; }

namespace {

// A machine with no services: every default.
class NullDevice final : public IDevice {};

NullDevice nullDevice;
IDevice* current = &nullDevice;

// Built on first use, so a request made while other files' globals are being constructed finds a
// ready list.
std::vector<DeviceCall>& calls() {
    static std::vector<DeviceCall> kept;
    return kept;
}
std::function<uint64_t()>& frameSource() {
    static std::function<uint64_t()> source;
    return source;
}

void note(std::string call, std::vector<std::pair<std::string, std::string>> args,
          std::optional<bool> answer = std::nullopt) {
    auto& kept = calls();
    // A full list drops its oldest tenth in one go: at 10000 entries 1000 leave and the new one
    // makes 9001, so the shift of the rest comes once per 1000 requests.
    if (kept.size() >= kMostDeviceCalls) kept.erase(kept.begin(), kept.begin() + kMostDeviceCalls / 10);
    const auto& frame = frameSource();
    kept.push_back({std::move(call), frame ? frame() : 0, std::move(args), std::move(answer)});
}

// What the game holds as its device: the record, in front of the device
// installed. Polls and the language and reachability questions are asked
// every frame or at every look-up, and go unrecorded.
class RecordedDevice final : public IDevice {
public:
    void openUrl(const std::string& url) override {
        note("openUrl", {{"url", url}});
        current->openUrl(url);
    }
    bool showNativeDialog(const std::string& message) override {
        // Forwarded before it is noted, because the record includes the answer.
        const bool shown = current->showNativeDialog(message);
        note("showNativeDialog", {{"message", message}}, shown);
        return shown;
    }
    void requestReviewFlow() override {
        note("requestReviewFlow", {});
        current->requestReviewFlow();
    }
    DeviceTask reviewRequest() override { return current->reviewRequest(); }
    void launchReviewFlow() override {
        note("launchReviewFlow", {});
        current->launchReviewFlow();
    }
    DeviceTask reviewLaunch() override { return current->reviewLaunch(); }
    void share(const std::string& text, const std::string& url, const std::string& imagePath) override {
        note("share", {{"text", text}, {"url", url}, {"image", imagePath}});
        current->share(text, url, imagePath);
    }
    std::string systemLanguage() override { return current->systemLanguage(); }
    bool isInstalled(const std::string& packageName) override {
        const bool there = current->isInstalled(packageName);
        note("isInstalled", {{"package", packageName}}, there);
        return there;
    }
    bool networkReachable() override { return current->networkReachable(); }
    bool isDevelopmentHost() override { return current->isDevelopmentHost(); }
    ShareReceipt lastShareReceipt() override { return current->lastShareReceipt(); }
    std::optional<PageFailure> takePageFailure() override { return current->takePageFailure(); }
    // A call added to IDevice needs a forwarder here too; without one the game gets the default,
    // not the installed device's answer.
    bool pagesPending() override { return current->pagesPending(); }
};

RecordedDevice recorded;

}  // namespace

IDevice& device() { return recorded; }

IDevice& installedDevice() { return *current; }

// Must not be given device() itself: the recorder would forward to itself without end.
void setDevice(IDevice* d) { current = d ? d : &nullDevice; }

// This is the live list: the next recorded request may move or drop entries, so copy what must
// last.
const std::vector<DeviceCall>& deviceCalls() { return calls(); }

void clearDeviceCalls() { calls().clear(); }

void setDeviceFrameSource(std::function<uint64_t()> frame) { frameSource() = std::move(frame); }

}  // namespace kel
