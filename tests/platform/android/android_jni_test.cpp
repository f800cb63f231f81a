// The Android device services run for real: one JVM in this process, with
// -Xcheck:jni, our Java glue and stand-ins of the framework classes it
// calls. Every test's JVM output is captured and must hold no JNI warning.
#include <gtest/gtest.h>
#include <jni.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <type_traits>

#include "engine/Log.h"
#include "platform/android/AndroidDevice.h"

namespace {

// Runs AndroidDevice through real JNI calls and checks what came of them by asking the Java class
// standin.Stage. The main function starts the JVM and fills gVm and gStage before the tests run,
// and env(), stage() and the fixture depend on both. A test usually prepares the Java side through
// stage(), calls the device, then reads back dialogs, started intents or log lines as text. Around
// each test the fixture redirects stdout and stderr to a file, destroys the device, and only then
// searches the captured text for a JVM warning.
JavaVM* gVm = nullptr;
// A global reference, because the local one from FindClass could not be relied on in later frames
// or on other threads.
jclass gStage = nullptr;

// GetEnv only answers for a thread already attached to the JVM; on another thread e stays null.
// The thread that created the JVM is attached, and the tests call this from there.
JNIEnv* env() {
    JNIEnv* e = nullptr;
    gVm->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_6);
    return e;
}

// Returns JNI's modified UTF-8, which differs from plain UTF-8 for a NUL and for characters beyond
// the BMP, so such text has to be compared on the Java side. The bytes belong to the JVM and are
// copied before they are released.
std::string utf(JNIEnv* e, jstring s) {
    if (!s) return "<null>";
    const char* c = e->GetStringUTFChars(s, nullptr);
    std::string out = c;
    e->ReleaseStringUTFChars(s, c);
    return out;
}

// Fails the test with the text of a pending exception.
void noException(JNIEnv* e, const char* what) {
    if (!e->ExceptionCheck()) return;
    jthrowable t = e->ExceptionOccurred();
    // Must come before the calls below: with an exception still pending, JNI allows only a few
    // functions, and GetObjectClass is not one of them.
    e->ExceptionClear();
    jclass cls = e->GetObjectClass(t);
    auto s =
        static_cast<jstring>(e->CallObjectMethod(t, e->GetMethodID(cls, "toString", "()Ljava/lang/String;")));
    ADD_FAILURE() << what << " threw " << utf(e, s);
}

// Converts one C++ argument to what a variadic JNI call takes. A std::string goes through
// NewStringUTF, which stops at the first NUL; a std::u16string is passed with its length, so NULs
// and surrogate pairs survive. Other values, such as jint or jboolean, pass unchanged. The new
// strings are local references that end with the frame stage() pushed.
template <typename T>
auto arg(JNIEnv* e, const T& v) {
    if constexpr (std::is_same_v<T, std::string>)
        return static_cast<jobject>(e->NewStringUTF(v.c_str()));
    else if constexpr (std::is_same_v<T, std::u16string>)
        return static_cast<jobject>(e->NewString(reinterpret_cast<const jchar*>(v.data()), jsize(v.size())));
    else
        return v;
}

// Calls a static method of the test's stage (standin.Stage) in a local frame
// of its own, so the test's calls leave no references behind either.
template <typename R, typename... A>
R stage(const char* name, const char* sig, const A&... args) {
    JNIEnv* e = env();
    e->PushLocalFrame(16);
    jmethodID m = e->GetStaticMethodID(gStage, name, sig);
    noException(e, name);
    // A variable cannot have type void, so int is used for that case and never returned.
    std::conditional_t<std::is_void_v<R>, int, R> out{};
    if constexpr (std::is_void_v<R>) {
        e->CallStaticVoidMethod(gStage, m, arg(e, args)...);
    } else if constexpr (std::is_same_v<R, int>) {
        out = e->CallStaticIntMethod(gStage, m, arg(e, args)...);
    } else if constexpr (std::is_same_v<R, bool>) {
        out = e->CallStaticBooleanMethod(gStage, m, arg(e, args)...) == JNI_TRUE;
    } else {
        // Every R other than void, int and bool ends up here and is read as a Java String, so the
        // signature given must return one.
        auto s = static_cast<jstring>(e->CallStaticObjectMethod(gStage, m, arg(e, args)...));
        // The string may not be read while an exception is pending. In that case out stays empty
        // and noException below reports the failure.
        if (!e->ExceptionCheck()) out = utf(e, s);
    }
    noException(e, name);
    // Frees the argument strings and the returned jstring together; out already holds a C++ copy
    // of the text.
    e->PopLocalFrame(nullptr);
    if constexpr (!std::is_void_v<R>) return out;
}

// Called after showNativeDialog and before the dialogs are counted, since they are expected to be
// built on the UI thread.
void awaitUi() { stage<void>("awaitUi", "()V"); }
int dialogCount() { return stage<int>("dialogCount", "()I"); }
// Describes dialog i, counted from 0 in the order shown, as one line of key=value parts. Tests
// compare the whole line or search it for a part such as "open=true".
std::string dialog(int i) { return stage<std::string>("dialog", "(I)Ljava/lang/String;", jint(i)); }
int startedCount() { return stage<int>("startedCount", "()I"); }
std::string started(int i) { return stage<std::string>("started", "(I)Ljava/lang/String;", jint(i)); }

// Matches a part of any line logged since the last clear, so a test that checks several steps
// clears the log between them.
bool logHas(const std::string& part) {
    for (const auto& line : kel::log::lines())
        if (line.find(part) != std::string::npos) return true;
    return false;
}

// Sends this process's stdout and stderr (where the JVM writes its
// -Xcheck:jni warnings) to a file until stop(), and gives back what came.
class CapturedOutput {
public:
    CapturedOutput() {
        // Text still buffered here belongs to the old destination; without the flush it would end
        // up in the capture file.
        std::fflush(stdout);
        std::fflush(stderr);
        file_ = std::tmpfile();
        savedOut_ = dup(1);
        savedErr_ = dup(2);
        // Redirecting the descriptors, not just the C++ streams, also catches what the JVM's
        // native code writes by itself.
        dup2(fileno(file_), 1);
        dup2(fileno(file_), 2);
    }
    ~CapturedOutput() { stop(); }
    // Can be called repeatedly: the first call restores the descriptors and reads the file, later
    // ones return the same text. TearDown and the destructor rely on this when a test has already
    // stopped the capture.
    std::string stop() {
        if (!file_) return text_;
        // Flushed while the redirection still holds, so the last buffered output goes into the
        // file and not to the terminal.
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(savedOut_, 1);
        dup2(savedErr_, 2);
        close(savedOut_);
        close(savedErr_);
        // The duplicated descriptors share their position with file_, so after the writes it
        // stands at the end and reading would give nothing.
        std::rewind(file_);
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, file_)) > 0) text_.append(buf, n);
        std::fclose(file_);
        file_ = nullptr;
        return text_;
    }

private:
    std::FILE* file_ = nullptr;
    int savedOut_ = -1, savedErr_ = -1;
    std::string text_;
};

class AndroidDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Starts before the device is created, so that warnings from its constructor are captured
        // too.
        captured_ = std::make_unique<CapturedOutput>();
        stage<void>("reset", "(Ljava/lang/String;)V", std::string("studio.kelvarro.escape"));
        device_ = std::make_unique<kel::android::AndroidDevice>(gVm);
        ASSERT_TRUE(device_->ready());
        // Drops lines written during construction; several tests expect an empty log after their
        // calls.
        kel::log::clear();
    }
    void TearDown() override {
        // Destroyed while output is still captured, so a warning from the destructor also fails
        // the test. If the test already reset the device, this does nothing.
        device_.reset();
        std::string out = captured_->stop();
        if (expectJniWarning_) {
            std::puts("(the JVM's expected warning was captured and is not repeated here)");
            return;
        }
        // Test failures printed during the test went into the capture as well, so the text is
        // written out again here.
        std::fputs(out.c_str(), stdout);
        // Any captured text containing this word fails the test, so tests should not print it
        // themselves.
        EXPECT_EQ(out.find("WARNING"), std::string::npos) << "the JVM warned:\n" << out;
    }

    // Polls an asynchronous store answer for at most five seconds.
    template <typename Poll>
    kel::DeviceTask await(Poll poll) {
        // After the deadline the last answer, Pending, is returned, so the caller's comparison
        // fails instead of the test hanging. The steady clock keeps the limit independent of
        // changes to the system time.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        kel::DeviceTask got = poll();
        while (got == kel::DeviceTask::Pending && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            got = poll();
        }
        return got;
    }

    std::unique_ptr<CapturedOutput> captured_;
    std::unique_ptr<kel::android::AndroidDevice> device_;
    bool expectJniWarning_ = false;
};

TEST_F(AndroidDeviceTest, CheckInstalledMatchesExactlyAndCaseSensitively) {
    // One name per line, with a "<null>" and an empty line before the last one. Finding
    // net.sample.Game therefore shows that the walk goes on past both, and the empty name must
    // still count as not installed.
    stage<void>("setInstalled", "(Ljava/lang/String;)V",
                std::string("studio.kelvarro.escape\ncom.example.other\n<null>\n\nnet.sample.Game"));
    struct Case {
        const char* name;
        bool installed;
    } cases[] = {
        {"com.example.other", true},   {"net.sample.Game", true},      {"studio.kelvarro.escape", true},
        {"Com.Example.Other", false},  {"net.sample.game", false},     {"com.example.othe", false},
        {"com.example.other ", false}, {"com.example.other.x", false}, {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(device_->isInstalled(c.name), c.installed) << '"' << c.name << '"';
    EXPECT_TRUE(kel::log::lines().empty()) << "an ordinary walk writes no line";
}

TEST_F(AndroidDeviceTest, CheckInstalledIsFalseWithNothingInstalled) {
    stage<void>("setInstalled", "(Ljava/lang/String;)V", std::string(""));
    EXPECT_FALSE(device_->isInstalled("com.example.other"));
    stage<void>("setInstalled", "(Ljava/lang/String;)V", std::string("<null>\n"));
    EXPECT_FALSE(device_->isInstalled("com.example.other"));
}

// 5000 applications walked in one call, once from the frame thread and once
// from a thread the JVM has never seen: a reference kept per element would
// pass -Xcheck:jni's local capacity and make it warn (TearDown looks).
TEST_F(AndroidDeviceTest, CheckInstalledFindsTheLastOf5000WithoutGrowingLocalReferences) {
    stage<void>("setManyInstalled", "(ILjava/lang/String;)V", jint(5000), std::string("net.sample.last"));
    EXPECT_TRUE(device_->isInstalled("net.sample.last"));
    EXPECT_FALSE(device_->isInstalled("net.sample.missing"));

    bool fromNewThread = false;
    // Joined at once, so the captured variable is written before it is read, and the expectation
    // itself runs on the test's thread.
    std::thread([&] { fromNewThread = device_->isInstalled("net.sample.last"); }).join();
    EXPECT_TRUE(fromNewThread) << "a native thread is attached before the first JNI call";
}

// The measure above only means something if the JVM does warn on growth:
// the same walk without a frame per element, done by hand, must be seen.
TEST_F(AndroidDeviceTest, TheLocalReferenceMeasureSeesGrowth) {
    // Tells TearDown to skip its search for warnings, which this test provokes on purpose.
    expectJniWarning_ = true;
    JNIEnv* e = env();
    ASSERT_EQ(e->PushLocalFrame(0), 0);
    for (int i = 0; i < 100; ++i) e->NewStringUTF("leaked");
    e->PopLocalFrame(nullptr);
    // Stopped early so the text can be examined here.
    std::string out = captured_->stop();
    EXPECT_NE(out.find("WARNING"), std::string::npos) << out;
    EXPECT_NE(out.find("exceeds capacity"), std::string::npos) << out;
}

// Every operation, on its good and its failing paths, called 40 times inside
// one frame of the caller's: a reference left behind per call would pass the
// frame's capacity, and -Xcheck:jni would warn (TearDown looks).
TEST_F(AndroidDeviceTest, NoOperationLeavesAReferenceBehindOnAnyPath) {
    stage<void>("setInstalled", "(Ljava/lang/String;)V", std::string("com.example.other\n<null>"));
    stage<void>("installReview", "(Z)V", jboolean(JNI_TRUE));
    // A writable array, because mkdtemp replaces the six X characters in place.
    char dir[] = "/tmp/kel-android-refs-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string image = std::string(dir) + "/image.png";
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is shared.
    std::ofstream(image) << "png";
    auto& d = *device_;
    // Results are ignored and the review answers are polled without waiting, because only the
    // references left behind matter here.
    auto everything = [&] {
        d.isInstalled("com.example.other");
        d.isInstalled("missing");
        d.showNativeDialog("message");
        d.openUrl("https://apps.kelvarro.test/privacy");
        d.openUrl("http://refused.test/");
        d.share("text", "https://apps.kelvarro.test/", image);
        d.share("text", "", "");
        d.systemLanguage();
        d.networkReachable();
        d.requestReviewFlow();
        d.reviewRequest();
        d.launchReviewFlow();
        d.reviewLaunch();
    };
    JNIEnv* e = env();
    // This one frame spans all three rounds, so leaks add up: one reference left per call gives 40
    // after the first round and 120 after the third. The stage calls in between use frames of
    // their own and do not count.
    ASSERT_EQ(e->PushLocalFrame(0), 0);
    for (int i = 0; i < 40; ++i) everything();
    stage<void>("setPackagesThrow", "(Z)V", jboolean(JNI_TRUE));
    stage<void>("setConnected", "(Z)V", jboolean(JNI_FALSE));
    for (int i = 0; i < 40; ++i) everything();
    stage<void>("noActivity", "()V");
    for (int i = 0; i < 40; ++i) everything();
    e->PopLocalFrame(nullptr);
    // The file goes first, because rmdir removes only an empty directory.
    std::remove(image.c_str());
    rmdir(dir);
}

TEST_F(AndroidDeviceTest, CheckInstalledTurnsARuntimeFailureIntoFalseAndALogLine) {
    // The name is installed, so the false answers below can only come from the failures and not
    // from an unsuccessful search.
    stage<void>("setInstalled", "(Ljava/lang/String;)V", std::string("com.example.other"));
    stage<void>("setPackagesThrow", "(Z)V", jboolean(JNI_TRUE));
    EXPECT_FALSE(device_->isInstalled("com.example.other"));
    EXPECT_TRUE(logHas("package list refused by the stand-in"));

    kel::log::clear();
    stage<void>("noActivity", "()V");
    EXPECT_FALSE(device_->isInstalled("com.example.other"));
    EXPECT_TRUE(logHas("no host activity"));
}

TEST_F(AndroidDeviceTest, TheDialogIsBuiltOnTheUiThreadNonCancelableWithOk) {
    const std::string message = "再生エラーが発生しました\n時間をおいて再度お試し下さい";
    EXPECT_TRUE(device_->showNativeDialog(message));
    awaitUi();
    ASSERT_EQ(dialogCount(), 1);
    EXPECT_EQ(dialog(0),
              "builtOn=ui shown=true open=true cancelable=false button=OK listener=DialogOkListner message=" +
                  message);

    stage<void>("pressBack", "(I)V", jint(0));
    EXPECT_NE(dialog(0).find("open=true"), std::string::npos) << "the back key does not close it";
    stage<void>("pressOk", "(I)V", jint(0));
    EXPECT_NE(dialog(0).find("open=false"), std::string::npos);
    EXPECT_EQ(startedCount(), 0) << "OK does nothing else";
    EXPECT_TRUE(kel::log::lines().empty());
}

TEST_F(AndroidDeviceTest, TwoDialogsAreTwoDialogsEachClosedByItsOwnOk) {
    EXPECT_TRUE(device_->showNativeDialog("first"));
    EXPECT_TRUE(device_->showNativeDialog("second"));
    awaitUi();
    ASSERT_EQ(dialogCount(), 2);
    EXPECT_NE(dialog(0).find("message=first"), std::string::npos);
    EXPECT_NE(dialog(1).find("message=second"), std::string::npos);

    // The later dialog is closed first, which shows that a press acts on its own dialog and not
    // simply on the oldest one.
    stage<void>("pressOk", "(I)V", jint(1));
    EXPECT_NE(dialog(0).find("open=true"), std::string::npos);
    EXPECT_NE(dialog(1).find("open=false"), std::string::npos);
    stage<void>("pressOk", "(I)V", jint(0));
    EXPECT_NE(dialog(0).find("open=false"), std::string::npos);
}

// Characters JNI's own UTF form would get wrong: a NUL, and one beyond the
// BMP (a surrogate pair in Java).
TEST_F(AndroidDeviceTest, TheDialogMessageReachesJavaCharacterForCharacter) {
    // The NUL is appended as a single char, since inside the literal it would end the string. The
    // four escaped bytes are the UTF-8 form of U+1F511, which Java holds as the pair D83D DD11.
    const std::string message = std::string("行1\n行2 \xF0\x9F\x94\x91 ") + '\0' + "end";
    EXPECT_TRUE(device_->showNativeDialog(message));
    awaitUi();
    ASSERT_EQ(dialogCount(), 1);
    const std::u16string expected = std::u16string(u"行1\n行2 \U0001F511 ") + u'\0' + u"end";
    // Compared inside Java, because text brought back through utf() would be in JNI's own form
    // again.
    EXPECT_TRUE(stage<bool>("dialogMessageIs", "(ILjava/lang/String;)Z", jint(0), expected));
}

TEST_F(AndroidDeviceTest, WithoutAHostActivityTheDialogIsRefusedSoTheGameDrawsItsOwn) {
    stage<void>("noActivity", "()V");
    EXPECT_FALSE(device_->showNativeDialog("message"));
    EXPECT_TRUE(logHas("no host activity"));
}

TEST_F(AndroidDeviceTest, TheReviewFlow) {
    struct Case {
        const char* name;
        bool store, requestSucceeds;
        kel::DeviceTask request;
        const char* report;
    } cases[] = {
        {"request fails", true, false, kel::DeviceTask::Failed, "requests=1 launches=0 info=none"},
        {"request succeeds", true, true, kel::DeviceTask::Succeeded, "requests=1 launches=1 info=passed"},
        {"no store", false, false, kel::DeviceTask::Failed, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts the Java side's request, launch, dialog and intent counts afresh, so each report
        // covers one case only.
        stage<void>("reset", "(Ljava/lang/String;)V", std::string("studio.kelvarro.escape"));
        if (c.store) stage<void>("installReview", "(Z)V", jboolean(c.requestSucceeds ? JNI_TRUE : JNI_FALSE));
        kel::log::clear();
        device_->requestReviewFlow();
        EXPECT_EQ(await([&] { return device_->reviewRequest(); }), c.request);
        if (c.request == kel::DeviceTask::Succeeded) {
            device_->launchReviewFlow();
            EXPECT_EQ(await([&] { return device_->reviewLaunch(); }), kel::DeviceTask::Succeeded);
        } else {
            // The caller ends here; a launch asked anyway does nothing.
            device_->launchReviewFlow();
            // Read once without waiting: a launch with no successful request behind it must
            // already be Failed, not Pending.
            EXPECT_EQ(device_->reviewLaunch(), kel::DeviceTask::Failed);
        }
        if (c.report) {
            EXPECT_EQ(stage<std::string>("reviewReport", "()Ljava/lang/String;"), c.report);
        }
        EXPECT_TRUE(kel::log::lines().empty()) << "a review ends silently";
        EXPECT_EQ(dialogCount(), 0);
        EXPECT_EQ(startedCount(), 0) << "no fallback to the store page";
    }
}

TEST_F(AndroidDeviceTest, OpenUrlStartsAViewIntentForHttpsOnly) {
    device_->openUrl("https://apps.kelvarro.test/privacy");
    ASSERT_EQ(startedCount(), 1);
    EXPECT_EQ(started(0), "android.intent.action.VIEW data=https://apps.kelvarro.test/privacy");

    for (const char* refused :
         {"http://apps.kelvarro.test/privacy", "file:///data/secret", "javascript:x", ""}) {
        // Cleared on each round, so that one address's refusal cannot satisfy the check for the
        // next.
        kel::log::clear();
        device_->openUrl(refused);
        // Stays at 1, the count left by the accepted https address above.
        EXPECT_EQ(startedCount(), 1) << refused;
        EXPECT_TRUE(logHas("refused")) << refused;
    }
}

TEST_F(AndroidDeviceTest, ThePositiveButtonLeadsToTheReviewPage) {
    const std::string page = "https://play.example-store.test/store/apps/details?id=studio.kelvarro.escape";
    device_->setReviewPageUrl(page);
    // Java receives the device only as this number and passes it back when the button is pressed.
    stage<void>("pressPositiveListener", "(J)V", device_->handle());
    ASSERT_EQ(startedCount(), 1);
    EXPECT_EQ(started(0), "android.intent.action.VIEW data=" + page);

    // A button pressed after its device is gone does nothing.
    jlong gone = device_->handle();
    device_.reset();
    stage<void>("pressPositiveListener", "(J)V", gone);
    EXPECT_EQ(startedCount(), 1);
}

TEST_F(AndroidDeviceTest, ShareSendsTheTextAndThePictureWhenItExists) {
    char dir[] = "/tmp/kel-android-share-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string image = std::string(dir) + "/image.png";
    std::ofstream(image) << "png";

    // An empty link leaves the text as it is, while the second call's link is joined to its text
    // with one space. The existing picture makes the type image/png; the path without a file falls
    // back to text/plain with no stream.
    device_->share("脱出ゲーム #kelvarro", "", image);
    device_->share("脱出ゲーム", "https://apps.kelvarro.test/link/kelvarro.html",
                   std::string(dir) + "/missing.png");
    ASSERT_EQ(startedCount(), 2);
    EXPECT_EQ(started(0),
              "android.intent.action.CHOOSER INTENT=[android.intent.action.SEND type=image/png flags=1 "
              "STREAM=content://studio.kelvarro.escape.files/shared/image.png TEXT=脱出ゲーム #kelvarro]");
    EXPECT_EQ(started(1),
              "android.intent.action.CHOOSER INTENT=[android.intent.action.SEND type=text/plain "
              "TEXT=脱出ゲーム https://apps.kelvarro.test/link/kelvarro.html]");
    std::remove(image.c_str());
    rmdir(dir);
}

TEST_F(AndroidDeviceTest, SystemLanguageIsTheEnglishNameOfTheDefaultLocale) {
    struct Case {
        const char* tag;
        const char* language;
    } cases[] = {{"ja", "Japanese"},   {"ja-JP", "Japanese"}, {"zh-CN", "Chinese"},
                 {"zh-TW", "Chinese"}, {"en-US", "English"},  {"ko", "Korean"}};
    for (const auto& c : cases) {
        stage<void>("setLanguage", "(Ljava/lang/String;)V", std::string(c.tag));
        EXPECT_EQ(device_->systemLanguage(), c.language) << c.tag;
    }
}

TEST_F(AndroidDeviceTest, NetworkReachableFollowsTheActiveNetwork) {
    EXPECT_TRUE(device_->networkReachable());
    stage<void>("setConnected", "(Z)V", jboolean(JNI_FALSE));
    EXPECT_FALSE(device_->networkReachable());
    EXPECT_FALSE(device_->isDevelopmentHost());
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // KEL_ANDROID_CLASSES must be defined by the build and lead to the compiled Java classes. The
    // options below point into this string, so it has to live until the JVM has been created.
    std::string classPath = std::string("-Djava.class.path=") + KEL_ANDROID_CLASSES;
    JavaVMOption options[] = {
        {const_cast<char*>(classPath.c_str()), nullptr},
        {const_cast<char*>("-Xcheck:jni"), nullptr},
    };
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = 2;
    args.options = options;
    // An option the JVM does not know makes its creation fail, so the tests cannot run with the
    // JNI checks silently left out.
    args.ignoreUnrecognized = JNI_FALSE;
    JNIEnv* e = nullptr;
    if (JNI_CreateJavaVM(&gVm, reinterpret_cast<void**>(&e), &args) != JNI_OK) {
        std::fprintf(stderr, "android_jni_test: no JVM could be started\n");
        return 1;
    }
    jclass stageClass = e->FindClass("standin/Stage");
    if (!stageClass) {
        e->ExceptionDescribe();
        return 1;
    }
    gStage = static_cast<jclass>(e->NewGlobalRef(stageClass));
    e->DeleteLocalRef(stageClass);
    int result = RUN_ALL_TESTS();
    // Has to come before the JVM is destroyed, because e cannot be used afterwards.
    e->DeleteGlobalRef(gStage);
    gVm->DestroyJavaVM();
    return result;
}
