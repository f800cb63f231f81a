// The device services as the game holds them: every request written down
// with its frame, whichever device answers, and the defaults of a platform
// that lacks a service.
#include <gtest/gtest.h>

#include "engine/backend/Device.h"
#include "engine/null/RecordingDevice.h"

namespace kel {
namespace {

// Sends one fixed script of requests through device(), first with no device installed and then
// with a recording fake, and compares the shared call log with what was asked. The log, the
// installed device and the frame source outlive a single test, so SetUp and TearDown reset them
// around each one. The frame number comes from the fixture's own counter, so no engine has to run.
class DeviceRecord : public ::testing::Test {
protected:
    void SetUp() override {
        clearDeviceCalls();
        setDeviceFrameSource([this] { return frame_; });
    }
    void TearDown() override {
        // A test may have installed a fake that was local to its body and is already destroyed
        // here, and the frame source captures this fixture, so both are dropped before the next
        // test.
        setDevice(nullptr);
        setDeviceFrameSource(nullptr);
        clearDeviceCalls();
    }
    // Every request the game makes, one a frame, and the polls between them.
    void askEverything() {
        frame_ = 7;
        device().openUrl("https://example.test/a");
        frame_ = 8;
        device().showNativeDialog("hello");
        frame_ = 9;
        device().requestReviewFlow();
        device().reviewRequest();
        frame_ = 10;
        device().launchReviewFlow();
        device().reviewLaunch();
        frame_ = 11;
        device().share("text", "https://example.test/s", "/data/shot.png");
        frame_ = 12;
        device().isInstalled("studio.other");
        device().systemLanguage();
        device().networkReachable();
    }
    uint64_t frame_ = 0;
};

TEST_F(DeviceRecord, TheNullDeviceRecordsEveryRequestAndAnswersNotAvailable) {
    askEverything();
    const auto& calls = deviceCalls();
    // Ten calls are made but six are logged: the two review polls, the language and the network
    // query leave no entry.
    ASSERT_EQ(calls.size(), 6u);
    const char* names[] = {"openUrl", "showNativeDialog", "requestReviewFlow",
                           "launchReviewFlow", "share", "isInstalled"};
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].call, names[i]);
        // The script starts at frame 7 and moves on by one per logged request, so share, at index
        // 4, carries frame 11.
        EXPECT_EQ(calls[i].frame, 7 + i) << names[i];
    }
    EXPECT_EQ(calls[0].args, (decltype(calls[0].args){{"url", "https://example.test/a"}}));
    EXPECT_EQ(calls[1].answer, false) << "no native dialog: the game draws its own";
    EXPECT_EQ(calls[4].args.size(), 3u);
    EXPECT_EQ(calls[4].args[2].second, "/data/shot.png");
    EXPECT_EQ(calls[5].answer, false);
    // A request that yields no result has an empty answer, which is distinct from an answer of
    // false.
    EXPECT_FALSE(calls[2].answer.has_value());

    // What a platform without the services answers.
    EXPECT_EQ(device().reviewRequest(), DeviceTask::Failed);
    EXPECT_EQ(device().reviewLaunch(), DeviceTask::Failed);
    EXPECT_EQ(device().systemLanguage(), "");
    EXPECT_FALSE(device().networkReachable());
    EXPECT_FALSE(device().isDevelopmentHost());
    EXPECT_FALSE(device().lastShareReceipt().needsNotice);
}

TEST_F(DeviceRecord, AnInstalledDeviceIsRecordedAlikeAndStillAnswers) {
    RecordingDevice fake;
    fake.nativeDialogs = true;
    fake.installed = {"studio.other"};
    setDevice(&fake);
    EXPECT_EQ(&installedDevice(), &fake);
    askEverything();
    EXPECT_EQ(fake.urls, std::vector<std::string>{"https://example.test/a"});
    EXPECT_EQ(fake.dialogs, std::vector<std::string>{"hello"});
    EXPECT_EQ(fake.reviewRequests, 1);
    EXPECT_EQ(fake.reviewLaunches, 1);
    ASSERT_EQ(fake.shares.size(), 1u);
    const auto& calls = deviceCalls();
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[1].answer, true);
    EXPECT_EQ(calls[5].answer, true);

    // A long run keeps its latest requests.
    for (size_t i = 0; i < kMostDeviceCalls + 5; ++i) device().requestReviewFlow();
    // Six entries were there already, so the loop goes eleven past the limit and older ones must
    // have been dropped.
    EXPECT_LE(deviceCalls().size(), kMostDeviceCalls);
    EXPECT_EQ(deviceCalls().back().call, "requestReviewFlow");
}

}  // namespace
}  // namespace kel
