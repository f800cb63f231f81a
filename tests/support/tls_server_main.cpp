// The local HTTPS server of the house-ad tests, as a program: serves a feed
// file and a folder on 127.0.0.1, writes its port to a file, and ends by
// itself after its lifetime.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "support/TlsServer.h"

namespace {

bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string cert, key, root, feed, portFile;
    bool silent = false;
    double lifetime = 60;
    double feedDelay = 0;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--cert")
            cert = next();
        else if (a == "--key")
            key = next();
        else if (a == "--root")
            root = next();
        else if (a == "--feed")
            feed = next();
        else if (a == "--port-file")
            portFile = next();
        else if (a == "--lifetime")
            lifetime = std::atof(next().c_str());
        else if (a == "--silent")
            silent = true;
        else if (a == "--delay")  // seconds before the feed is answered
            feedDelay = std::atof(next().c_str());
        else {
            std::cerr << "tls_server: unknown option " << a << "\n";
            return 2;
        }
    }
    auto route = [&](const std::string& path) {
        kel::test::TlsReply r;
        if (silent) {
            r.silent = true;
            return r;
        }
        std::string file;
        if (path == "/appsetting/escape.plist" && !feed.empty()) {
            file = feed;
            if (feedDelay > 0) std::this_thread::sleep_for(std::chrono::duration<double>(feedDelay));
        } else if (!root.empty() && path.find("..") == std::string::npos)
            file = root + path;
        if (file.empty() || !readFile(file, r.body)) {
            r.status = 404;
            r.body = "not here";
        }
        std::cerr << "tls_server: GET " << path << " -> " << r.status << "\n";
        return r;
    };
    kel::test::TlsServer server(cert, key, route, lifetime);
    // The port is known once bound; run() binds, so bind by starting on a thread.
    if (!server.start()) {
        std::cerr << "tls_server: " << server.error() << "\n";
        return 1;
    }
    {
        std::ofstream out(portFile + ".tmp");
        out << server.port() << "\n";
    }
    std::rename((portFile + ".tmp").c_str(), portFile.c_str());
    server.wait();
    return 0;
}
