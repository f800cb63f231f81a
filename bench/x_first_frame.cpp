// The first frame as the X server has it: starts a program (the arguments
// after the first), finds its window (by the process id the window carries)
// and reads rows of the window's pixels back from the X server until they
// stop being one flat colour, which is all a window shows before its first
// frame. Prints the microseconds from the program's start to then, and ends
// the program. What the program says of itself (a screenshot it writes, a
// log line) is not trusted here: only what reached the X server counts.
//
//   x_first_frame TIMEOUT_SECONDS PROGRAM [ARGS...]
//
// Exit status 0 with the figure on stdout; 1 when no frame came in time.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

double seconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The top-level window (a child of the root, as under a bare X server)
// whose _NET_WM_PID is `pid`; 0 while there is none. Looked up anew on every
// poll: SDL may make its window again when it sets up the renderer.
Window windowOf(Display* d, pid_t pid) {
    static const Atom wmPid = XInternAtom(d, "_NET_WM_PID", False);
    Window root = DefaultRootWindow(d), parent = 0, *kids = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(d, root, &root, &parent, &kids, &count)) return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(d, kids[i], wmPid, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                               &data) == Success &&
            data && items == 1 && format == 32 && pid_t(*reinterpret_cast<unsigned long*>(data)) == pid)
            found = kids[i];
        if (data) XFree(data);
    }
    if (kids) XFree(kids);
    return found;
}

// Whether a few rows across the window hold more than one colour.
bool drawn(Display* d, Window w) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable || a.width < 1 || a.height < 1) return false;
    constexpr int kRows = 16;
    bool first = true;
    unsigned long seen = 0;
    for (int r = 0; r < kRows; ++r) {
        const int y = (2 * r + 1) * a.height / (2 * kRows);
        XImage* row = XGetImage(d, w, 0, y, unsigned(a.width), 1, AllPlanes, ZPixmap);
        if (!row) return false;
        for (int x = 0; x < a.width; ++x) {
            const unsigned long p = XGetPixel(row, x, 0);
            if (first) {
                seen = p;
                first = false;
            } else if (p != seen) {
                XDestroyImage(row);
                return true;
            }
        }
        XDestroyImage(row);
    }
    return false;
}

// Errors from a window that goes away between two requests are not ours to report.
int quiet(Display*, XErrorEvent*) { return 0; }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: x_first_frame TIMEOUT_SECONDS PROGRAM [ARGS...]\n");
        return 2;
    }
    const double timeout = std::atof(argv[1]);
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "x_first_frame: no X display\n");
        return 2;
    }
    XSetErrorHandler(quiet);
    const double t0 = seconds();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    if (child < 0) return 2;
    double at = -1;
    while (seconds() - t0 < timeout) {
        if (waitpid(child, nullptr, WNOHANG) == child) break;
        const Window w = windowOf(d, child);
        if (w && drawn(d, w)) {
            at = seconds() - t0;
            break;
        }
        usleep(500);
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    XCloseDisplay(d);
    if (at < 0) return 1;
    std::printf("%.0f\n", at * 1e6);
    return 0;
}
