// Opens addresses with the desktop's opener program (xdg-open) and tells,
// a little later, which of them it could not open: the opener runs on its
// own, and only its exit says that no browser took the address.
#pragma once
#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace kel::desktop {

class PageOpener {
public:
    /// `program` is looked up on PATH; `patience` is how long an opener
    /// may run and still count as a failure when it then exits non-zero
    /// (past it, the browser is taken to have the page).
    explicit PageOpener(std::string program = "xdg-open",
                        std::chrono::milliseconds patience = std::chrono::seconds(10));
    ~PageOpener();
    PageOpener(const PageOpener&) = delete;
    PageOpener& operator=(const PageOpener&) = delete;

    /// Starts the opener on `url`; returns at once. False, with the reason,
    /// when it cannot even start (no such program).
    bool open(const std::string& url, std::string& error);
    /// The addresses whose opener has ended in failure since the last call,
    /// oldest first; every ended opener is reaped. Never waits.
    std::vector<std::string> failures();
    /// True while an opener started here within its patience has not yet ended.
    bool pending() const;

private:
    struct Running {
        pid_t pid;
        std::string url;
        std::chrono::steady_clock::time_point started;
    };
    std::string program_;
    std::chrono::milliseconds patience_;
    std::vector<Running> running_;
};

}  // namespace kel::desktop
