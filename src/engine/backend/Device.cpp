/*
 * Keeps one process-wide pointer to the device services, starting on a null device that answers
 * every request at once. `current` is never null: `setDevice` turns a null argument back into
 * `nullDevice`, so callers can use `device()` without a check.
 */
#include "engine/backend/Device.h"

#include "engine/Log.h"

namespace kel {
namespace {

// A machine with no services: nothing opens, nothing is installed, no store.
class NullDevice final : public IDevice {
public:
    void openUrl(const std::string& url) override { log::debug("no device to open " + url); }
    bool showNativeDialog(const std::string&) override { return false; }
    void requestReviewFlow() override {}
    // Failed rather than Pending, so a caller polling after requestReviewFlow() gets a final
    // answer instead of waiting forever.
    DeviceTask reviewRequest() override { return DeviceTask::Failed; }
    void launchReviewFlow() override {}
    DeviceTask reviewLaunch() override { return DeviceTask::Failed; }
    void share(const std::string&, const std::string&, const std::string&) override {}
    std::string systemLanguage() override { return {}; }
    bool isInstalled(const std::string&) override { return false; }
    bool networkReachable() override { return false; }
    bool isDevelopmentHost() override { return false; }
};

NullDevice nullDevice;
IDevice* current = &nullDevice;

}  // namespace

IDevice& device() { return *current; }

void setDevice(IDevice* d) { current = d ? d : &nullDevice; }

}  // namespace kel
