/*
 * Carries the game's requests to the phone through JNI: pages, dialogs, store review, sharing, and
 * questions about language, network and installed apps. The constructor resolves the Java glue,
 * binds two native callbacks and only then marks the device ready; until that, attach gives null
 * and operations return early. An operation attaches its thread, opens a Jni with a LocalFrame,
 * runs its steps straight through and deals with the first failure at the end. The review flow
 * spans several calls (request, poll, launch, poll) and keeps global references between them.
 * Callbacks arrive on the UI thread and find their device by id in a registry under a mutex.
 */
#include "platform/android/AndroidDevice.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/Log.h"
#include "engine/PageAddress.h"

namespace kel::android {

// The glue's classes and the method ids the device calls, resolved once on
// the constructing thread: an attached native thread on a phone finds only
// the framework's classes by name, not the app's.
struct AndroidDevice::Glue {
    // The jclass members are global references, which the device's destructor releases; the method
    // ids are plain handles and need no release.
    jclass host = nullptr;
    jmethodID hostActivity = nullptr;
    jclass dialogTask = nullptr;
    jmethodID dialogTaskNew = nullptr;
    jclass storeReviews = nullptr;
    jmethodID storeReviewsCreate = nullptr;
    jmethodID requestReviewFlow = nullptr;
    jmethodID launchReviewFlow = nullptr;
    // isDone and succeeded serve both the request task and the launch task; result is read from
    // the request task alone.
    jmethodID taskIsDone = nullptr;
    jmethodID taskSucceeded = nullptr;
    jmethodID taskResult = nullptr;
    jclass sharedFiles = nullptr;
    jmethodID sharedFilesUri = nullptr;
};

namespace {

constexpr jint kJniVersion = JNI_VERSION_1_6;

// --- text between UTF-8 and Java's UTF-16 (JNI's own "UTF" is a modified
// form that differs for NUL and for characters beyond the BMP).

std::u16string toUtf16(const std::string& s) {
    std::u16string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // Starts as the replacement character with a length of one, so a stray continuation byte,
        // or a sequence cut off by the end of the string, yields one U+FFFD per byte and the loop
        // still moves on.
        char32_t cp = 0xFFFD;
        size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c >> 5) == 0x6 && i + 1 < s.size()) {
            // The mask keeps the six payload bits of a continuation byte and also removes the sign
            // bits a signed char brings: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
            cp = ((c & 0x1F) << 6) | (s[i + 1] & 0x3F);
            len = 2;
        } else if ((c >> 4) == 0xE && i + 2 < s.size()) {
            cp = ((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
            len = 3;
        } else if ((c >> 3) == 0x1E && i + 3 < s.size()) {
            cp =
                ((c & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6) | (s[i + 3] & 0x3F);
            len = 4;
        }
        i += len;
        if (cp >= 0x10000) {
            // Beyond the BMP a character becomes a surrogate pair: U+1F600 less 0x10000 is 0xF600,
            // whose upper ten bits give D83D and whose lower ten give DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

// Works from a length because the characters JNI hands over need not end in a zero, and a NUL
// inside the text is an ordinary character.
std::string toUtf8(const jchar* s, jsize n) {
    std::string out;
    out.reserve(static_cast<size_t>(n));
    for (jsize i = 0; i < n; ++i) {
        char32_t cp = s[i];
        // A high surrogate is joined to the low one after it, and the extra ++i steps over that
        // second half: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600, written below as F0 9F
        // 98 80.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

// --- log lines. Lines written on the UI thread wait for the next call on
// the game's own thread, since the log belongs to the frame thread.

thread_local bool onUiThread = false;
// Guards pendingNotes. It is separate from registryMutex because nativePositiveClicked holds that
// one while the code it calls may write a note.
std::mutex notesMutex;
std::vector<std::string> pendingNotes;

// Marks the thread for the length of a native callback, on every return path, so that note queues
// its lines instead of writing them.
struct UiThreadScope {
    UiThreadScope() { onUiThread = true; }
    ~UiThreadScope() { onUiThread = false; }
};

void note(const std::string& line) {
    if (onUiThread) {
        std::lock_guard lock(notesMutex);
        pendingNotes.push_back(line);
        return;
    }
    log::debug(line);
}

void flushNotes() {
    // openUrl and attach also run on the UI thread when a dialog button is pressed; the lines then
    // stay queued for a later call from another thread.
    if (onUiThread) return;
    std::vector<std::string> lines;
    {
        // The list is swapped out under the lock and written after the lock is gone, so a note
        // from the UI thread waits for the swap and not for the log.
        std::lock_guard lock(notesMutex);
        lines.swap(pendingNotes);
    }
    for (const auto& line : lines) log::debug(line);
}

// --- the devices the dialog buttons call back into, by id, so a button
// pressed after its device is gone does nothing.

std::mutex registryMutex;
// Guarded by registryMutex, as is nextId. A device is listed from the end of a successful
// constructor to the start of its destructor.
std::map<jlong, AndroidDevice*> registry;
// Ids count up and are not handed out again, so a button left over from a destroyed device cannot
// reach a newer one.
jlong nextId = 1;

// --- thread attach: a thread attached here is detached when it ends.

struct Detacher {
    JavaVM* vm = nullptr;
    ~Detacher() {
        if (vm) vm->DetachCurrentThread();
    }
};

// Gives the calling thread's JNIEnv, or null if it cannot get one. A thread Java already knows
// returns at once without a Detacher being set: it was not attached by this call, and detaching a
// thread that Java itself runs is an error.
JNIEnv* attachThread(JavaVM* vm) {
    JNIEnv* env = nullptr;
    jint got = vm->GetEnv(reinterpret_cast<void**>(&env), kJniVersion);
    if (got == JNI_OK) return env;
    if (got != JNI_EDETACHED) return nullptr;
#ifdef __ANDROID__
    // Android's jni.h takes a JNIEnv** here and the desktop JDK's a void**, hence the two forms.
    if (vm->AttachCurrentThread(&env, nullptr) != JNI_OK) return nullptr;
#else
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) return nullptr;
#endif
    // Built on the thread's first attach and destroyed when the thread exits. Android aborts the
    // process if a native thread ends while it is still attached.
    thread_local Detacher detacher;
    detacher.vm = vm;
    return env;
}

// A null string gives an empty one, so callers may pass on a Java result that was null.
std::string fromJava(JNIEnv* env, jstring s) {
    if (!s) return {};
    jsize n = env->GetStringLength(s);
    const jchar* chars = env->GetStringChars(s, nullptr);
    if (!chars) {
        // GetStringChars answers null with an OutOfMemoryError pending, which has to be cleared
        // before further JNI calls.
        env->ExceptionClear();
        return {};
    }
    std::string out = toUtf8(chars, n);
    env->ReleaseStringChars(s, chars);
    return out;
}

// The pending exception's text (its toString, which holds the message),
// the exception cleared. Called inside an operation's LocalFrame, which
// holds the references it makes.
std::string takeException(JNIEnv* env) {
    jthrowable thrown = env->ExceptionOccurred();
    // Cleared before anything else, because calls such as GetMethodID may not be made with an
    // exception pending; the local reference in thrown stays usable afterwards.
    env->ExceptionClear();
    if (!thrown) return "unknown failure";
    // Remains the answer if toString cannot be found, throws in its turn or returns null.
    std::string text = "exception without text";
    jclass cls = env->GetObjectClass(thrown);
    jmethodID toString = env->GetMethodID(cls, "toString", "()Ljava/lang/String;");
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
    } else {
        auto s = static_cast<jstring>(env->CallObjectMethod(thrown, toString));
        if (env->ExceptionCheck()) {
            env->ExceptionClear();
        } else if (s) {
            text = fromJava(env, s);
        }
    }
    return text;
}

// One operation's JNI steps. After the first failure (an exception, or a
// null where an object must be) every later step does nothing and answers
// null/0, so an operation is written straight through; its LocalFrame lets
// go of every local reference it made, on every path.
class Jni {
public:
    explicit Jni(JNIEnv* env) : env(env) {}
    JNIEnv* const env;

    bool failed() const { return failed_; }
    const std::string& why() const { return why_; }

    void fail(const std::string& why) {
        // The first reason wins, since later ones tend to be its consequences, such as a null
        // object after a class that was not found.
        if (failed_) return;
        failed_ = true;
        why_ = why;
    }
    // Checks the call just made.
    bool check() {
        // Taking the exception also clears it, so the next JNI call runs with none pending and
        // nothing is thrown on into Java. Without an exception the answer is still false if an
        // earlier step failed.
        if (env->ExceptionCheck()) {
            std::string text = takeException(env);
            fail(text);
            return false;
        }
        return !failed_;
    }

    jclass findClass(const char* name) {
        if (failed_) return nullptr;
        jclass c = env->FindClass(name);
        return check() ? c : nullptr;
    }
    // Makes a local reference to a class the glue holds, which goes with the frame while the
    // global one stays. A null global gives a null class, and that becomes a failure when it is
    // used as the target of a call.
    jclass local(jclass global) {
        if (failed_) return nullptr;
        return static_cast<jclass>(env->NewLocalRef(global));
    }
    jmethodID method(jclass c, const char* name, const char* sig) {
        // After an earlier failure this fail changes nothing, so the message about the class is
        // kept only when the null class is the first thing to go wrong.
        if (failed_ || !c) return fail(std::string("no class for ") + name), nullptr;
        jmethodID m = env->GetMethodID(c, name, sig);
        return check() ? m : nullptr;
    }
    jmethodID staticMethod(jclass c, const char* name, const char* sig) {
        if (failed_ || !c) return fail(std::string("no class for ") + name), nullptr;
        jmethodID m = env->GetStaticMethodID(c, name, sig);
        return check() ? m : nullptr;
    }
    jfieldID field(jclass c, const char* name, const char* sig) {
        if (failed_ || !c) return fail(std::string("no class for ") + name), nullptr;
        jfieldID f = env->GetFieldID(c, name, sig);
        return check() ? f : nullptr;
    }
    jstring string(const std::string& s) {
        if (failed_) return nullptr;
        std::u16string u = toUtf16(s);
        jstring js = env->NewString(reinterpret_cast<const jchar*>(u.data()), static_cast<jsize>(u.size()));
        return check() ? js : nullptr;
    }

    // The arguments travel through C varargs, where nothing converts them to the types in the Java
    // signature. A caller must therefore pass the exact JNI type, such as a jlong for J or a jint
    // for I; the call templates below have the same rule.
    template <typename... A>
    jobject newObject(jclass c, jmethodID ctor, A... args) {
        if (!ready(c, ctor)) return nullptr;
        jobject o = env->NewObject(c, ctor, args...);
        return check() ? o : nullptr;
    }
    // A null result without an exception is no failure here, because a Java method may return null
    // as a valid answer, as getActiveNetwork does. It becomes a failure once it is used as the
    // target of another call.
    template <typename... A>
    jobject callObject(jobject o, jmethodID m, A... args) {
        if (!ready(o, m)) return nullptr;
        jobject r = env->CallObjectMethod(o, m, args...);
        if (check()) return r;
        return nullptr;
    }
    template <typename... A>
    jobject callStaticObject(jclass c, jmethodID m, A... args) {
        if (!ready(c, m)) return nullptr;
        jobject r = env->CallStaticObjectMethod(c, m, args...);
        return check() ? r : nullptr;
    }
    // False stands for a Java false and for a failure alike; a caller that must tell them apart
    // asks failed() afterwards, as the review polls do.
    template <typename... A>
    bool callBoolean(jobject o, jmethodID m, A... args) {
        if (!ready(o, m)) return false;
        jboolean r = env->CallBooleanMethod(o, m, args...);
        return check() && r == JNI_TRUE;
    }
    template <typename... A>
    jint callInt(jobject o, jmethodID m, A... args) {
        if (!ready(o, m)) return 0;
        jint r = env->CallIntMethod(o, m, args...);
        return check() ? r : 0;
    }
    template <typename... A>
    void callVoid(jobject o, jmethodID m, A... args) {
        if (!ready(o, m)) return;
        env->CallVoidMethod(o, m, args...);
        check();
    }
    jobject getObject(jobject o, jfieldID f) {
        if (!ready(o, f)) return nullptr;
        jobject r = env->GetObjectField(o, f);
        return check() ? r : nullptr;
    }

    // The host activity; a missing one is a failure of the operation.
    jobject hostActivity(jclass hostClass, jmethodID getter) {
        jobject activity = callStaticObject(hostClass, getter);
        // requestReviewFlow and launchReviewFlow compare why() with this exact text to keep the
        // case out of the log, so the wording has to change in all three places together.
        if (!failed_ && !activity) fail("no host activity");
        return activity;
    }

private:
    // Tests the target and the method or field id only. A null among the arguments is passed on to
    // Java, which share relies on for the chooser's title.
    template <typename O, typename M>
    bool ready(O o, M m) {
        if (failed_) return false;
        if (!o || !m) {
            fail("a null object");
            return false;
        }
        return true;
    }

    bool failed_ = false;
    std::string why_;
};

// Holds the local references an operation makes: they all go when it goes,
// on every path. Every operation runs in one, so a thread attached for good
// (the frame thread) piles up none. A frame that cannot be had fails the
// operation.
class LocalFrame {
public:
    // Declared after the Jni it reports to and before the first reference is made, since a pop
    // releases just what was created after the push. Whatever must outlive the operation has to be
    // made global before the frame ends.
    explicit LocalFrame(Jni& j, jint capacity = 0) : env_(j.env) {
        if (j.failed()) return;
        pushed_ = env_->PushLocalFrame(capacity) == 0;
        if (!pushed_) {
            env_->ExceptionClear();  // the OutOfMemoryError the failed push raised
            j.fail("no room for a local frame");
        }
    }
    ~LocalFrame() {
        // Without a successful push there is nothing of its own to pop, and a pop would take the
        // references of an enclosing frame.
        if (pushed_) env_->PopLocalFrame(nullptr);
    }
    LocalFrame(const LocalFrame&) = delete;
    LocalFrame& operator=(const LocalFrame&) = delete;
    explicit operator bool() const { return pushed_; }

private:
    JNIEnv* env_;
    bool pushed_ = false;
};

// A global reference to a local one (the local goes with its frame).
template <typename T>
T makeGlobal(JNIEnv* env, T local) {
    // A null left by a failed step passes through as null, so the constructor can wrap findClass
    // directly.
    return local ? static_cast<T>(env->NewGlobalRef(local)) : nullptr;
}

// Leaves the reference null, so dropping it a second time does nothing.
void dropGlobal(JNIEnv* env, jobject& ref) {
    if (ref && env) env->DeleteGlobalRef(ref);
    ref = nullptr;
}

// --- the glue's native methods.

// Runs on the UI thread, from the runnable ShowMessageDialog posted: the
// dialog is built from the activity and the message captured at the call.
void JNICALL nativeShowDialog(JNIEnv* env, jclass, jobject activity, jstring message, jlong device) {
    UiThreadScope ui;
    Jni j(env);
    LocalFrame frame(j);
    if (!frame) {
        note("ShowMessageDialog: " + j.why());
        return;
    }
    jclass builderClass = j.findClass("android/app/AlertDialog$Builder");
    jobject builder =
        j.newObject(builderClass, j.method(builderClass, "<init>", "(Landroid/content/Context;)V"), activity);
    j.callObject(
        builder,
        j.method(builderClass, "setMessage", "(Ljava/lang/CharSequence;)Landroid/app/AlertDialog$Builder;"),
        message);
    // With cancelling off, the back key does not close the dialog and the player has to press its
    // button.
    j.callObject(
        builder, j.method(builderClass, "setCancelable", "(Z)Landroid/app/AlertDialog$Builder;"), JNI_FALSE);
    // The app's own class can be found by name here because this call came in from Java through a
    // glue class, and FindClass then searches with that class's loader.
    jclass okClass = j.findClass("studio/kelvarro/escape/DialogOkListner");
    // The listener carries the device's id and not its address, so it may outlive the device.
    jobject listener = j.newObject(okClass, j.method(okClass, "<init>", "(J)V"), device);
    jstring ok = j.string("OK");
    
        j.callObject(builder,
                     j.method(builderClass, "setPositiveButton",
                              "(Ljava/lang/CharSequence;Landroid/content/DialogInterface$OnClickListener;)"
                              "Landroid/app/AlertDialog$Builder;"),
                     ok, listener);
    jobject dialog = j.callObject(builder, j.method(builderClass, "create", "()Landroid/app/AlertDialog;"));
    jclass dialogClass = j.findClass("android/app/AlertDialog");
    j.callVoid(dialog, j.method(dialogClass, "show", "()V"));
    if (j.failed()) note("ShowMessageDialog: " + j.why());
}

// Runs on the UI thread when a PositiveButtonListner button is pressed.
void JNICALL nativePositiveClicked(JNIEnv*, jclass, jlong device) {
    UiThreadScope ui;
    // Held through the whole jump, not just the lookup: the destructor needs the same mutex to
    // unregister, so the device cannot go away while its method runs. An id that is no longer
    // listed does nothing.
    std::lock_guard lock(registryMutex);
    auto it = registry.find(device);
    if (it != registry.end()) it->second->jumpReviewPage();
}

}  // namespace

AndroidDevice::AndroidDevice(JavaVM* vm) : vm_(vm), glue_(new Glue) {
    JNIEnv* env = vm_ ? attachThread(vm_) : nullptr;
    if (!env) {
        log::error("AndroidDevice: no Java virtual machine to attach to");
        return;
    }
    Jni j(env);
    // A frame that fails is not tested separately: it marks j as failed, the steps below then do
    // nothing, and the error is logged at the end.
    LocalFrame frame(j);
    Glue& g = *glue_;
    // findClass gives a local reference that ends with the frame, so a class that is needed later
    // is made global. If it was not found, the null goes into staticMethod and the first failure
    // stays the one reported.
    g.host = makeGlobal(env, j.findClass("studio/kelvarro/escape/Host"));
    g.hostActivity = j.staticMethod(g.host, "activity", "()Landroid/app/Activity;");
    g.dialogTask = makeGlobal(env, j.findClass("studio/kelvarro/escape/DialogTask"));
    g.dialogTaskNew = j.method(g.dialogTask, "<init>", "(Landroid/app/Activity;Ljava/lang/String;J)V");
    g.storeReviews = makeGlobal(env, j.findClass("studio/kelvarro/escape/StoreReviews"));
    g.storeReviewsCreate = j.staticMethod(g.storeReviews, "create",
                                          "(Landroid/content/Context;)Lstudio/kelvarro/escape/StoreReview;");
    jclass review = j.findClass("studio/kelvarro/escape/StoreReview");
    g.requestReviewFlow =
        j.method(review, "requestReviewFlow", "()Lstudio/kelvarro/escape/StoreReview$Task;");
    g.launchReviewFlow =
        j.method(review, "launchReviewFlow",
                 "(Landroid/app/Activity;Ljava/lang/Object;)Lstudio/kelvarro/escape/StoreReview$Task;");
    jclass task = j.findClass("studio/kelvarro/escape/StoreReview$Task");
    g.taskIsDone = j.method(task, "isDone", "()Z");
    g.taskSucceeded = j.method(task, "succeeded", "()Z");
    g.taskResult = j.method(task, "result", "()Ljava/lang/Object;");
    g.sharedFiles = makeGlobal(env, j.findClass("studio/kelvarro/escape/SharedFiles"));
    g.sharedFilesUri = j.staticMethod(g.sharedFiles, "uriFor",
                                      "(Landroid/content/Context;Ljava/lang/String;)Landroid/net/Uri;");

    jclass natives = j.findClass("studio/kelvarro/escape/DeviceNatives");
    if (natives && !j.failed()) {
        // Names and signatures have to match the native methods DeviceNatives declares, and each
        // C++ function takes the signature's parameters after the JNIEnv and the jclass.
        const JNINativeMethod methods[] = {
            {const_cast<char*>("showDialog"),
             const_cast<char*>("(Landroid/app/Activity;Ljava/lang/String;J)V"),
             reinterpret_cast<void*>(&nativeShowDialog)},
            {const_cast<char*>("positiveClicked"), const_cast<char*>("(J)V"),
             reinterpret_cast<void*>(&nativePositiveClicked)},
        };
        if (env->RegisterNatives(natives, methods, 2) != 0) {
            // check takes the pending exception's text as the reason if there is one; the fixed
            // text on the next line counts only when there was none.
            j.check();
            j.fail("the glue's native methods could not be bound");
        }
    }
    if (j.failed()) {
        log::error("AndroidDevice: the Java glue is missing or broken: " + j.why());
        return;
    }
    // Registration comes last, when everything has resolved. A device with broken glue returns
    // above, so it is not listed and attach keeps giving null for it.
    std::lock_guard lock(registryMutex);
    id_ = nextId++;
    registry[id_] = this;
    ready_ = true;
}

AndroidDevice::~AndroidDevice() {
    {
        // Unregistering comes first. It waits for a button callback that is still running, and
        // after it no callback can find this device while its references are released.
        std::lock_guard lock(registryMutex);
        registry.erase(id_);
    }
    JNIEnv* env = vm_ ? attachThread(vm_) : nullptr;
    if (env) {
        dropReview(env);
        // These are copies, so dropGlobal's nulls do not reach the glue itself, which is deleted
        // right after.
        jobject refs[] = {glue_->host, glue_->dialogTask, glue_->storeReviews, glue_->sharedFiles};
        for (jobject& ref : refs) dropGlobal(env, ref);
    }
    delete glue_;
}

// The common entry of the operations: it writes the lines queued by the UI thread, then gives this
// thread's JNIEnv, or null if the glue did not resolve or the thread cannot attach. Callers answer
// a null with their failure result.
JNIEnv* AndroidDevice::attach() {
    flushNotes();
    if (!ready_) return nullptr;
    JNIEnv* env = attachThread(vm_);
    if (!env) note("AndroidDevice: this thread could not attach to the Java virtual machine");
    return env;
}

void AndroidDevice::setReviewPageUrl(std::string url) {
    // Shares the mutex nativePositiveClicked holds, so the address cannot change while a button
    // press on the UI thread is reading it.
    std::lock_guard lock(registryMutex);
    reviewPageUrl_ = std::move(url);
}

// Must not lock registryMutex itself: nativePositiveClicked calls it with that mutex held, and a
// std::mutex may not be locked twice by one thread. The same goes for what it calls in openUrl.
void AndroidDevice::jumpReviewPage() {
    if (reviewPageUrl_.empty()) {
        note("JumpReviewPage: no review page set");
        return;
    }
    openUrl(reviewPageUrl_);
}

void AndroidDevice::openUrl(const std::string& url) {
    // Flushed here as well as in attach, because a refused address returns before attach is
    // reached.
    flushNotes();
    if (!page::isPlainHttps(url)) {
        note("JumpURL: refused a non-https address: " + page::printable(url));
        return;
    }
    JNIEnv* env = attach();
    if (!env) return;
    Jni j(env);
    LocalFrame frame(j);
    if (!frame) return note("JumpURL: " + j.why());
    jclass host = j.local(glue_->host);
    jobject activity = j.hostActivity(host, glue_->hostActivity);
    jclass uriClass = j.findClass("android/net/Uri");
    jstring text = j.string(url);
    jobject uri = j.callStaticObject(
        uriClass, j.staticMethod(uriClass, "parse", "(Ljava/lang/String;)Landroid/net/Uri;"), text);
    jclass intentClass = j.findClass("android/content/Intent");
    jstring action = j.string("android.intent.action.VIEW");
    jobject intent = j.newObject(
        intentClass, j.method(intentClass, "<init>", "(Ljava/lang/String;Landroid/net/Uri;)V"), action, uri);
    jclass contextClass = j.findClass("android/content/Context");
    // The method id is looked up on Context and used on the activity, which works because Activity
    // is a subclass of Context.
    j.callVoid(activity, j.method(contextClass, "startActivity", "(Landroid/content/Intent;)V"), intent);
    if (j.failed()) note("JumpURL: " + j.why());
}

// True means the task was handed to the UI thread, not that the dialog is on screen. Building it
// happens later in nativeShowDialog, whose failures reach the log as notes and do not change this
// answer.
bool AndroidDevice::showNativeDialog(const std::string& message) {
    JNIEnv* env = attach();
    if (!env) return false;
    Jni j(env);
    LocalFrame frame(j);
    if (!frame) return note("ShowMessageDialog: " + j.why()), false;
    jclass host = j.local(glue_->host);
    jobject activity = j.hostActivity(host, glue_->hostActivity);
    jstring text = j.string(message);
    jclass taskClass = j.local(glue_->dialogTask);
    // The activity and the text travel inside the Java task, which keeps them alive after this
    // frame has released its local references.
    jobject task = j.newObject(taskClass, glue_->dialogTaskNew, activity, text, id_);
    jclass activityClass = j.findClass("android/app/Activity");
    j.callVoid(activity, j.method(activityClass, "runOnUiThread", "(Ljava/lang/Runnable;)V"), task);
    if (j.failed()) {
        note("ShowMessageDialog: " + j.why());
        return false;
    }
    return true;
}

// Ends the review flow by releasing what it holds at any stage. References that were not reached
// yet are null and are skipped, so it may be called at every point of the flow.
void AndroidDevice::dropReview(JNIEnv* env) {
    dropGlobal(env, reviewLaunchTask_);
    dropGlobal(env, reviewInfo_);
    dropGlobal(env, reviewRequestTask_);
    dropGlobal(env, reviewManager_);
}

void AndroidDevice::requestReviewFlow() {
    // Both states start as Failed, so each early return below already leaves a final answer for
    // the polls. Pending is set only once there is a task to ask.
    requestState_ = DeviceTask::Failed;
    launchState_ = DeviceTask::Failed;
    JNIEnv* env = attach();
    if (!env) return;
    // A new request abandons an earlier flow, whose references would otherwise be overwritten
    // without being released.
    dropReview(env);
    Jni j(env);
    LocalFrame frame(j);
    if (!frame) return note("ShowReviewDialog: " + j.why());
    jclass host = j.local(glue_->host);
    jobject activity = j.hostActivity(host, glue_->hostActivity);
    jclass reviews = j.local(glue_->storeReviews);
    jobject manager = j.callStaticObject(reviews, glue_->storeReviewsCreate, activity);
    jobject request = j.callObject(manager, glue_->requestReviewFlow);
    // The manager is kept along with the task because launchReviewFlow calls it again later. A
    // null request without an exception leaves the state at Failed and writes no line.
    if (!j.failed() && request) {
        reviewManager_ = env->NewGlobalRef(manager);
        reviewRequestTask_ = env->NewGlobalRef(request);
        requestState_ = DeviceTask::Pending;
    }
    // A store that cannot be asked is an ordinary "no review this time";
    // only a fault of the glue itself is worth a line.
    if (j.failed() && j.why() != "no host activity") note("ShowReviewDialog: " + j.why());
}

// Polled until the answer is no longer Pending. Java is asked only while the state is Pending; a
// final state is returned as it stands until the next request.
DeviceTask AndroidDevice::reviewRequest() {
    if (requestState_ != DeviceTask::Pending) return requestState_;
    JNIEnv* env = attach();
    if (!env) return requestState_ = DeviceTask::Failed;
    Jni j(env);
    LocalFrame frame(j);
    if (!j.callBoolean(reviewRequestTask_, glue_->taskIsDone)) {
        // A false from isDone may also be a failed call, or a frame that could not be had. Only a
        // clean false means still waiting; the others fall through to the release and Failed
        // below.
        if (!j.failed()) return DeviceTask::Pending;
    } else if (j.callBoolean(reviewRequestTask_, glue_->taskSucceeded)) {
        jobject info = j.callObject(reviewRequestTask_, glue_->taskResult);
        if (!j.failed() && info) {
            reviewInfo_ = makeGlobal(env, info);
            // The request task has served its purpose; the manager and the info stay for
            // launchReviewFlow.
            dropGlobal(env, reviewRequestTask_);
            return requestState_ = DeviceTask::Succeeded;
        }
    }
    if (j.failed()) note("ShowReviewDialog: " + j.why());
    dropReview(env);
    return requestState_ = DeviceTask::Failed;
}

void AndroidDevice::launchReviewFlow() {
    launchState_ = DeviceTask::Failed;
    // The info exists only after reviewRequest has answered Succeeded, so a launch before that, or
    // after the flow was dropped, ends as Failed at once.
    if (!reviewInfo_) return;
    JNIEnv* env = attach();
    if (!env) return;
    Jni j(env);
    LocalFrame frame(j);
    if (!frame) return note("ShowReviewDialog: " + j.why());
    jclass host = j.local(glue_->host);
    jobject activity = j.hostActivity(host, glue_->hostActivity);
    jobject launch = j.callObject(reviewManager_, glue_->launchReviewFlow, activity, reviewInfo_);
    if (!j.failed() && launch) {
        reviewLaunchTask_ = env->NewGlobalRef(launch);
        launchState_ = DeviceTask::Pending;
    }
    if (j.failed() && j.why() != "no host activity") note("ShowReviewDialog: " + j.why());
    // A launch that did not start drops the whole flow, so another try has to begin with
    // requestReviewFlow.
    if (launchState_ != DeviceTask::Pending) dropReview(env);
}

DeviceTask AndroidDevice::reviewLaunch() {
    if (launchState_ != DeviceTask::Pending) return launchState_;
    JNIEnv* env = attach();
    if (!env) return launchState_ = DeviceTask::Failed;
    Jni j(env);
    LocalFrame frame(j);
    // done is also false when the call fails, so the next line waits only if nothing went wrong,
    // and succeeded is asked only of a finished task.
    bool done = j.callBoolean(reviewLaunchTask_, glue_->taskIsDone);
    if (!done && !j.failed()) return DeviceTask::Pending;
    bool succeeded = done && j.callBoolean(reviewLaunchTask_, glue_->taskSucceeded);
    if (j.failed()) note("ShowReviewDialog: " + j.why());
    // The flow is over with either result. This clears reviewInfo_ too, so one request serves one
    // finished launch.
    dropReview(env);
    return launchState_ = succeeded ? DeviceTask::Succeeded : DeviceTask::Failed;
}

void AndroidDevice::share(const std::string& text, const std::string& url, const std::string& imagePath) {
    JNIEnv* env = attach();
    if (!env) return;
    std::error_code ec;
    // An empty path, or one that names no regular file, turns the share into text only. The
    // error_code form reports a file system error as false instead of throwing.
    const bool haveImage = !imagePath.empty() && std::filesystem::is_regular_file(imagePath, ec);
    // A text "Done" with the address "A" becomes "Done A"; without an address the text goes out
    // alone, with no trailing space.
    const std::string body = url.empty() ? text : text + " " + url;
    Jni j(env);
    LocalFrame frame(j);
    if (!frame) return note("ShareWithScreenShot: " + j.why());
    jclass host = j.local(glue_->host);
    jobject activity = j.hostActivity(host, glue_->hostActivity);
    jclass intentClass = j.findClass("android/content/Intent");
    jstring action = j.string("android.intent.action.SEND");
    jobject intent =
        j.newObject(intentClass, j.method(intentClass, "<init>", "(Ljava/lang/String;)V"), action);
    // The type follows haveImage, the same flag that decides below whether a picture is attached,
    // so the two agree.
    jstring type = j.string(haveImage ? "image/png" : "text/plain");
    j.callObject(
        intent, j.method(intentClass, "setType", "(Ljava/lang/String;)Landroid/content/Intent;"), type);
    jstring textKey = j.string("android.intent.extra.TEXT");
    jstring textValue = j.string(body);
    j.callObject(
        intent,
        j.method(intentClass, "putExtra", "(Ljava/lang/String;Ljava/lang/String;)Landroid/content/Intent;"),
        textKey, textValue);
    if (haveImage) {
        jstring path = j.string(imagePath);
        jclass files = j.local(glue_->sharedFiles);
        jobject uri = j.callStaticObject(files, glue_->sharedFilesUri, activity, path);
        jstring streamKey = j.string("android.intent.extra.STREAM");
        
            j.callObject(intent,
                         j.method(intentClass, "putExtra",
                                  "(Ljava/lang/String;Landroid/os/Parcelable;)Landroid/content/Intent;"),
                         streamKey, uri);
        // The app that takes the share may read the picture.
        constexpr jint kGrantReadUriPermission = 0x00000001;
        j.callObject(intent, j.method(intentClass, "addFlags", "(I)Landroid/content/Intent;"),
                               kGrantReadUriPermission);
    }
    // The chooser wraps the finished intent, so extras and flags have to be set before this call.
    // Its title is optional, hence the null.
    jobject chooser = j.callStaticObject(
        intentClass,
        j.staticMethod(intentClass, "createChooser",
                       "(Landroid/content/Intent;Ljava/lang/CharSequence;)Landroid/content/Intent;"),
        intent, nullptr);
    jclass contextClass = j.findClass("android/content/Context");
    j.callVoid(activity, j.method(contextClass, "startActivity", "(Landroid/content/Intent;)V"), chooser);
    if (j.failed()) note("ShareWithScreenShot: " + j.why());
}

// Gives an empty string when the language cannot be read, which callers have to expect beside the
// names.
std::string AndroidDevice::systemLanguage() {
    JNIEnv* env = attach();
    if (!env) return {};
    Jni j(env);
    LocalFrame frame(j);
    if (!frame) return note("isJpn: " + j.why()), std::string();
    jclass localeClass = j.findClass("java/util/Locale");
    jobject current =
        j.callStaticObject(localeClass, j.staticMethod(localeClass, "getDefault", "()Ljava/util/Locale;"));
    jobject english = nullptr;
    if (!j.failed()) {
        // Jni has no step for static fields, so these two calls go to env directly and each is
        // followed by its own check, as an exception must not stay pending.
        jfieldID field = env->GetStaticFieldID(localeClass, "ENGLISH", "Ljava/util/Locale;");
        if (j.check()) english = env->GetStaticObjectField(localeClass, field);
        j.check();
    }
    // The language's English name: "Japanese", "Chinese", ...
    auto name = static_cast<jstring>(j.callObject(
        current, j.method(localeClass, "getDisplayLanguage", "(Ljava/util/Locale;)Ljava/lang/String;"),
        english));
    std::string language = j.failed() ? std::string() : fromJava(env, name);
    if (j.failed()) note("isJpn: " + j.why());
    return language;
}

// Answers false for no network and for any failure alike; the log line tells the two apart.
bool AndroidDevice::networkReachable() {
    JNIEnv* env = attach();
    if (!env) return false;
    Jni j(env);
    LocalFrame frame(j);
    if (!frame) return note("network check: " + j.why()), false;
    jclass host = j.local(glue_->host);
    jobject activity = j.hostActivity(host, glue_->hostActivity);
    jclass contextClass = j.findClass("android/content/Context");
    jstring service = j.string("connectivity");
    jobject manager = j.callObject(
        activity, j.method(contextClass, "getSystemService", "(Ljava/lang/String;)Ljava/lang/Object;"),
        service);
    jclass managerClass = j.findClass("android/net/ConnectivityManager");
    jobject network =
        j.callObject(manager, j.method(managerClass, "getActiveNetwork", "()Landroid/net/Network;"));
    bool reachable = false;
    // Without an active network getActiveNetwork returns null and raises nothing. That is the
    // ordinary offline case, so it leaves reachable false and writes no line.
    if (network) {
        jobject caps = j.callObject(manager,
                                    j.method(managerClass, "getNetworkCapabilities",
                                             "(Landroid/net/Network;)Landroid/net/NetworkCapabilities;"),
                                    network);
        // Tested because the network may vanish between the two calls, which gives null
        // capabilities; used as a call's target, that null would count as a failure.
        if (caps) {
            jclass capsClass = j.findClass("android/net/NetworkCapabilities");
            constexpr jint kNetCapabilityInternet = 12;
            // This capability says the network is set up to reach the internet. It does not prove
            // that a server answers, so a true result can still be followed by a failed
            // connection.
            reachable =
                j.callBoolean(caps, j.method(capsClass, "hasCapability", "(I)Z"), kNetCapabilityInternet);
        }
    }
    if (j.failed()) note("network check: " + j.why());
    return reachable && !j.failed();
}

namespace {

// What the walk over the installed applications calls on every element.
struct ListAccess {
    // Both ids are looked up once before the walk and stay valid in every element's frame, because
    // ids are not local references.
    jmethodID get = nullptr;
    jfieldID packageName = nullptr;
};

// GetPackageName: the package name of element `index`, or empty. Runs in
// its own local frame, so the walk holds nothing from one element to the
// next; any exception is cleared and gives the empty name.
std::string packageNameAt(JNIEnv* env, jobject list, jint index, const ListAccess& access) {
    // Has its own Jni, so a failure at one element does not mark the caller's as failed and the
    // walk goes on with the next.
    Jni j(env);
    LocalFrame frame(j);
    if (!frame) return {};
    jobject info = j.callObject(list, access.get, index);
    auto name = info ? static_cast<jstring>(j.getObject(info, access.packageName)) : nullptr;
    std::string out = j.failed() ? std::string() : fromJava(env, name);
    return out;
}

}  // namespace

bool AndroidDevice::isInstalled(const std::string& appName) {
    JNIEnv* env = attach();
    // An empty name is refused at once, since packageNameAt also gives an empty string for an
    // element it could not read.
    if (!env || appName.empty()) return false;
    Jni j(env);
    LocalFrame frame(j);
    if (!frame) return note("CheckInstalled: " + j.why()), false;
    jclass host = j.local(glue_->host);
    jobject activity = j.hostActivity(host, glue_->hostActivity);
    jclass contextClass = j.findClass("android/content/Context");
    jobject packageManager = j.callObject(
        activity, j.method(contextClass, "getPackageManager", "()Landroid/content/pm/PackageManager;"));
    jclass managerClass = j.findClass("android/content/pm/PackageManager");
    jobject list = j.callObject(
        packageManager, j.method(managerClass, "getInstalledApplications", "(I)Ljava/util/List;"), jint{0});
    jclass listClass = j.findClass("java/util/List");
    jclass infoClass = j.findClass("android/content/pm/ApplicationInfo");
    ListAccess access{j.method(listClass, "get", "(I)Ljava/lang/Object;"),
                      j.field(infoClass, "packageName", "Ljava/lang/String;")};
    // A failure in any step above makes this 0, so the loop does not run and the reason is noted
    // below.
    const jint size = j.callInt(list, j.method(listClass, "size", "()I"));
    bool found = false;
    for (jint i = 0; i < size && !j.failed() && !found; ++i) {
        std::string name = packageNameAt(env, list, i, access);
        // The whole package name has to match, with case; a prefix does not count. The loop
        // condition stops the walk at the first match.
        found = !name.empty() && name == appName;
    }
    if (j.failed()) {
        note("CheckInstalled: " + j.why());
        return false;
    }
    return found;
}

}  // namespace kel::android
