// The phone's own services on Android, reached through JNI: the host
// activity, the framework's dialog, intent and package classes, and the
// store's review service behind the small Java glue in java/.
#pragma once
#include <jni.h>

#include <string>

#include "engine/backend/Device.h"

namespace kel::android {

/// The device services of an Android phone.
///
/// Built on a thread whose class loader sees the Java glue (the app's main
/// thread, or any thread of a plain JVM); it caches the glue's classes there
/// so later calls may come from any thread, which each call attaches to the
/// virtual machine before its first JNI call. The game calls it on the frame
/// thread; the dialog is built on the activity's UI thread, and the dialog
/// buttons' callbacks arrive there. It owns global references to the glue
/// classes and to a review in progress, released when it is destroyed; the
/// virtual machine must outlive it. Nothing throws: a Java exception is
/// cleared and answered as "nothing happened" after a log line holding the
/// exception's text (lines from the UI thread are written on the next call).
class AndroidDevice final : public IDevice {
public:
    explicit AndroidDevice(JavaVM* vm);
    ~AndroidDevice() override;
    AndroidDevice(const AndroidDevice&) = delete;
    AndroidDevice& operator=(const AndroidDevice&) = delete;

    /// False when the glue classes could not be found; every call then
    /// answers "nothing happened".
    bool ready() const { return ready_; }
    /// The number the glue's dialog listeners carry to find this device.
    jlong handle() const { return id_; }

    /// The store page of this game, opened by a dialog's positive button.
    void setReviewPageUrl(std::string url);
    /// Opens the review page set above (any thread).
    void jumpReviewPage();

    void openUrl(const std::string& url) override;
    bool showNativeDialog(const std::string& message) override;
    void requestReviewFlow() override;
    DeviceTask reviewRequest() override;
    void launchReviewFlow() override;
    DeviceTask reviewLaunch() override;
    void share(const std::string& text, const std::string& url, const std::string& imagePath) override;
    std::string systemLanguage() override;
    bool isInstalled(const std::string& packageName) override;
    bool networkReachable() override;
    bool isDevelopmentHost() override { return false; }

    struct Glue;

private:
    JNIEnv* attach();
    void dropReview(JNIEnv* env);

    JavaVM* vm_;
    bool ready_ = false;
    jlong id_ = 0;
    Glue* glue_ = nullptr;
    std::string reviewPageUrl_;
    // The review in progress: the service, the pending request, what it
    // gave, the pending launch, and how each ended.
    jobject reviewManager_ = nullptr;
    jobject reviewRequestTask_ = nullptr;
    jobject reviewInfo_ = nullptr;
    jobject reviewLaunchTask_ = nullptr;
    DeviceTask requestState_ = DeviceTask::Failed;
    DeviceTask launchState_ = DeviceTask::Failed;
};

}  // namespace kel::android
