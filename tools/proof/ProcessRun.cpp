/*
 * Runs the game as a separate process on a data folder and reads back what it left there. Both
 * ways of starting it go through one fork-and-exec helper, which adds the extra assets folder from
 * a process-wide setting, so that setting must be in place before the first start. A round trip
 * uses a temporary folder: the record goes into its store, a generated script continues the game
 * and dumps it, and the dump is reduced to a record, a selection and one line of text to compare.
 */
#include "ProcessRun.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/Session.h"
#include "engine/Json.h"
#include "objects/EscapeObjManager.h"

namespace kel::proof {
namespace fs = std::filesystem;

// mkdtemp replaces the X's in place, so it gets a writable copy with its own terminating zero. The
// result is empty on failure; test it before building paths from it.
std::string makeTempDir(const std::string& stem) {
    std::string pattern = (fs::temp_directory_path() / (stem + "-XXXXXX")).string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) return {};
    return buf.data();
}

// Errors are dropped through `ec`, so a failed cleanup never throws, and an empty name does
// nothing.
void removeDir(const std::string& dir) {
    std::error_code ec;
    if (!dir.empty()) fs::remove_all(dir, ec);
}

namespace {
// The parent returns at once with the child's pid, or -1 when fork failed; everything below the
// first return runs in the child only.
pid_t spawn(const std::string& binary, const std::vector<std::string>& args, int outFd) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    if (outFd >= 0) {
        dup2(outFd, 1);
        dup2(outFd, 2);
    } else {
        int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(binary.c_str()));
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    // Every game started plays the same content as the search.
    static std::string flag = "--extra-assets";
    if (!extraAssetsFolder().empty()) {
        argv.push_back(flag.data());
        argv.push_back(extraAssetsFolder().data());
    }
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    // Reached only when execv failed. _exit skips the exit handlers and stream buffers copied from
    // the parent; runGame then returns 127.
    _exit(127);
}
}  // namespace

std::string& extraAssetsFolder() {
    static std::string folder;
    return folder;
}

int runGame(const std::string& binary, const std::vector<std::string>& args, std::string* output) {
    int fds[2] = {-1, -1};
    if (output && pipe(fds) != 0) return -1;
    pid_t pid = spawn(binary, args, output ? fds[1] : -1);
    if (pid < 0) return -1;
    if (output) {
        // The parent must drop its write end, or read would never see the end of the output.
        // Reading comes before waitpid because a child blocked on a full pipe would never exit.
        close(fds[1]);
        char buf[4096];
        ssize_t n;
        while ((n = read(fds[0], buf, sizeof buf)) > 0) output->append(buf, size_t(n));
        close(fds[0]);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return -1;
    // A death by signal becomes 128 plus its number: SIGKILL, 9, gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

bool runGameAndKill(const std::string& binary, const std::vector<std::string>& args, double seconds) {
    pid_t pid = spawn(binary, args, -1);
    if (pid < 0) return false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (std::chrono::steady_clock::now() < until) {
        if (waitpid(pid, &status, WNOHANG) == pid) return false;  // ended on its own
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    // The game may end between the last poll and the kill; its status then shows a normal exit and
    // the result is false.
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

Record recordInFolder(const std::string& dataDir) {
    auto store = app::openStore(dataDir);
    return readRecord(*store);
}

void writeRecordInFolder(const std::string& dataDir, const Record& r) {
    auto store = app::openStore(dataDir);
    writeRecord(*store, r);
}

// Fills only area, switches and items of `progress`; the other fields keep the caller's values.
bool readDump(const std::string& file, Record& progress, int& selection, std::string& look) {
    std::ifstream in(file);
    Json d = Json::parse(in, nullptr, false);
    if (d.is_discarded() || !d.is_object()) return false;
    progress.area = d.value("area", -1);
    progress.switches = d.value("switches", std::vector<int>{});
    progress.items = d.value("items", std::vector<int>{});
    selection = d.value("selection", -1);
    std::string background;
    std::string bgName;
    std::vector<std::string> objs;
    const Json& list = d["objects"];
    // A pass of its own, since the manager naming the background object may come after that object
    // in the list.
    for (const Json& o : list) {
        const Json& c = o["components"];
        if (c.contains("GameSceneManager")) bgName = c["GameSceneManager"].value("backGounrdImageObj", "");
    }
    for (const Json& o : list) {
        const Json& c = o["components"];
        std::string sprite = c.contains("SpriteRenderer") ? c["SpriteRenderer"].value("sprite", "") : "";
        if (o.value("name", "") == bgName && background.empty()) background = sprite;
        if (c.contains("EscapeObjManager")) {
            int id = c["EscapeObjManager"].value("_objId", -1);
            bool drawn = o.value("visible", false);
            objs.push_back(EscapeObjManager::objIdName(id) + (drawn ? " shown " : " hidden ") + sprite);
        }
    }
    // Sorted so that the text doesn't depend on the dump's object order.
    std::sort(objs.begin(), objs.end());
    std::ostringstream s;
    s << d.value("scene", "") << " background " << background;
    for (auto& o : objs) s << "; " << o;
    look = s.str();
    return true;
}

Record recordFromSaveFile(const std::string& file) {
    std::ifstream in(file);
    Json j = Json::parse(in, nullptr, false);
    // A missing or unparsable file gives this default record, with no switches at all; an object
    // merely lacking EVENTSWITCH gets 29 zeros.
    Record r;
    if (!j.is_object()) return r;
    r.area = j.value("NOW_AREANO", 1);
    r.lastArea = j.value("LAST_AREANO", 1);
    r.launchCount = j.value("LAUNCH_COUNT", 0);
    r.newGameFlg = j.value("NEWGAME_FLG", 0);
    r.firstFlg = j.value("FIRST_FLG", 0);
    r.switches = j.value("EVENTSWITCH", std::vector<int>(29, 0));
    r.items = j.value("ITEMS", std::vector<int>{});
    return r;
}

std::string continueInProcess(const std::string& binary, const Record& r, const std::string& look) {
    const std::string dir = makeTempDir("kelvarro-trip");
    if (dir.empty()) return "no temporary folder";
    writeRecordInFolder(dir, r);
    const std::string script = dir + "/continue.drive", dump = dir + "/dump.json";
    {
        // The inner scope closes the script, flushing it to disk before the game starts.
        std::ofstream s(script);
        s << "wait 0.2\ntap TitleSceneController.startBtn\nwait 2\nidle\ndump " << dump << "\n";
    }
    std::string out;
    int rc = runGame(binary, {"--data-dir", dir, "--offline", "--script", script}, &out);
    std::string why;
    Record got;
    int selection = -1;
    std::string gotLook;
    // The first failing check gives the reason, and the dump's values are compared only once
    // readDump succeeded. A dump without a selection reads as -1 and fails too.
    if (rc != 0)
        why = "the process ended with " + std::to_string(rc) + ": " + out.substr(0, 300);
    else if (!readDump(dump, got, selection, gotLook))
        why = "no dump";
    else if (got.area != r.area || got.switches != r.switches || got.items != r.items)
        why = "the process continued at " + got.text() + ", expected " + r.text();
    else if (selection != 0)
        why = "the process had an item selected";
    else if (gotLook != look)
        why = "the process shows " + gotLook + ", expected " + look;
    removeDir(dir);
    return why;
}

}  // namespace kel::proof
