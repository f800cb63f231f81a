// A device for tests: it opens, shows and shares nothing but writes down
// every request, and answers language, installed-app, reachability and
// review questions as the test sets them.
#pragma once
#include <string>
#include <vector>

#include "engine/backend/Device.h"

namespace kel {

class RecordingDevice : public IDevice {
public:
    struct Share {
        std::string text, url, imagePath;
        bool imageExisted = false;  // whether the picture was there when the sheet opened
    };

    // What it was asked.
    std::vector<std::string> urls;
    std::vector<std::string> dialogs;
    std::vector<Share> shares;
    int reviewRequests = 0, reviewLaunches = 0;

    // How it answers.
    std::string language = "Japanese";
    std::vector<std::string> installed;
    bool reachable = true;
    bool developmentHost = false;
    bool nativeDialogs = false;  // false: the game draws its own dialog
    DeviceTask requestAnswer = DeviceTask::Failed;
    DeviceTask launchAnswer = DeviceTask::Succeeded;
    ShareReceipt receipt;
    /// Pages that turn out not opened, answered one a poll; pending while
    /// any is, or while pagesOpening says so.
    std::vector<PageFailure> pageFailures;
    bool pagesOpening = false;

    void openUrl(const std::string& url) override { urls.push_back(url); }
    bool showNativeDialog(const std::string& message) override;
    void requestReviewFlow() override { ++reviewRequests; }
    DeviceTask reviewRequest() override { return requestAnswer; }
    void launchReviewFlow() override { ++reviewLaunches; }
    DeviceTask reviewLaunch() override { return launchAnswer; }
    void share(const std::string& text, const std::string& url, const std::string& imagePath) override;
    std::string systemLanguage() override { return language; }
    bool isInstalled(const std::string& packageName) override;
    bool networkReachable() override { return reachable; }
    bool isDevelopmentHost() override { return developmentHost; }
    ShareReceipt lastShareReceipt() override { return shares.empty() ? ShareReceipt{} : receipt; }
    std::optional<PageFailure> takePageFailure() override {
        if (pageFailures.empty()) return std::nullopt;
        PageFailure f = pageFailures.front();
        pageFailures.erase(pageFailures.begin());
        return f;
    }
    bool pagesPending() override { return pagesOpening || !pageFailures.empty(); }
};

}  // namespace kel
