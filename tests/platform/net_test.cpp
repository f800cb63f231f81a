// The HTTPS client against a real TLS server on 127.0.0.1 that the test
// starts with certificates it makes: bodies, HTTP errors, trust, names,
// caps, time-outs, cancels and redirects.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "engine/backend/Http.h"
#include "platform/net/CurlHttpClient.h"
#include "support/TlsServer.h"

namespace kel {
namespace {

using test::TlsReply;
using test::TlsServer;
using State = HttpRequest::State;

// One folder per test process: ctest runs the cases of this file side by side.
std::string certDir() { return std::string(KEL_BUILD_DIR) + "/net-test-certs/" + std::to_string(::getpid()); }

// Certificates are made once for the whole suite, while each test gets its own client and starts
// its own servers. Requests only advance while a test polls the client, which finish() does.
class NetTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string cmd = "bash " + std::string(KEL_SOURCE_DIR) + "/tests/support/make_certs.sh " + certDir();
        // A failure here is fatal for the suite setup, since without the certificates no server
        // could start.
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    static void TearDownTestSuite() { std::system(("rm -rf " + certDir()).c_str()); }

    // Serves `route` with the certificate `name` for at most 20 s.
    std::unique_ptr<TlsServer> serve(TlsServer::Route route, const std::string& name = "server") {
        auto s = std::make_unique<TlsServer>(certDir() + "/" + name + ".pem", certDir() + "/" + name + ".key",
                                             std::move(route), 20);
        // A fatal assertion cannot be used in a function that returns a value, so a failed start
        // is recorded and the server is returned anyway.
        EXPECT_TRUE(s->start()) << s->error();
        return s;
    }

    std::string url(const TlsServer& s, const std::string& path) {
        return "https://127.0.0.1:" + std::to_string(s.port()) + path;
    }

    // Polls as the frame loop would until the request ends (at most 15 s).
    static double finish(IHttpClient& client, HttpRequest& r) {
        auto start = std::chrono::steady_clock::now();
        // Reaching the 15 s limit is not reported here; the request is then still InFlight, and
        // the caller's check of the state fails.
        while (r.state() == State::InFlight &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(15)) {
            client.poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // The elapsed seconds let a test check how long a time-out really took.
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    // Initialised when the fixture object is built, which is after SetUpTestSuite, so ca.pem
    // already exists.
    std::unique_ptr<IHttpClient> client = net::makeCurlHttpClient(certDir() + "/ca.pem");
};

TEST_F(NetTest, AnswersWithTheBodyOrTheHttpError) {
    auto server = serve([](const std::string& path) {
        TlsReply r;
        if (path == "/appsetting/escape.plist") {
            // The explicit length keeps the zero byte: 7 characters of opening tag, 1 zero, 5 for
            // the entity and 8 of closing tag make 21. Built without it, the string would end
            // after 7.
            r.body = std::string("<plist>\0&amp;</plist>", 21);
        } else {
            r.status = 404;
        }
        return r;
    });
    // Both requests start before any polling, so they are in flight together on one client. The
    // numbers are the time-out in seconds and the largest body in bytes.
    auto ok = client->get(url(*server, "/appsetting/escape.plist"), 3, 1024);
    auto missing = client->get(url(*server, "/img/none.png"), 3, 1024);
    EXPECT_TRUE(client->busy());
    finish(*client, *ok);
    // Polling for the first request also moves this one on, so it may already have ended and
    // finish() then returns at once.
    finish(*client, *missing);
    EXPECT_FALSE(client->busy());
    ASSERT_EQ(ok->state(), State::Done) << ok->error();
    EXPECT_EQ(ok->body(), std::string("<plist>\0&amp;</plist>", 21));  // byte for byte
    EXPECT_EQ(ok->error(), "");
    EXPECT_EQ(missing->state(), State::HttpError);
    EXPECT_EQ(missing->error(), "HTTP 404");
    EXPECT_EQ(missing->body(), "");
}

TEST_F(NetTest, RefusesServersItCannotTrust) {
    struct Case {
        const char* cert;
        const char* why;
    } cases[] = {{"stranger", "signed by a CA not in the CA file"},
                 {"elsewhere", "made out to another name"}};
    for (const Case& c : cases) {
        auto server = serve([](const std::string&) { return TlsReply{200, "secret", "", false}; }, c.cert);
        auto r = client->get(url(*server, "/x"), 3, 1024);
        finish(*client, *r);
        // A refused certificate counts as a network error, not an HTTP error: the exchange fails
        // before a reply is accepted, so the body stays empty.
        EXPECT_EQ(r->state(), State::NetworkError) << c.why;
        EXPECT_NE(r->error(), "") << c.why;
        EXPECT_EQ(r->body(), "") << c.why;
    }
}

TEST_F(NetTest, TheSystemStoreDoesNotTrustATestCa) {
    auto server = serve([](const std::string&) { return TlsReply{200, "secret", "", false}; });
    // An empty path selects the system's trust store, which does not know the CA made for this
    // test.
    auto plain = net::makeCurlHttpClient("");
    auto r = plain->get(url(*server, "/x"), 3, 1024);
    finish(*plain, *r);
    EXPECT_EQ(r->state(), State::NetworkError);
}

// The CA file is a setting anybody can point anywhere: a pipe nobody writes
// (which would hang the TLS library's reading for good), a folder, a huge
// file. Each is refused when the client is made, and then no server is trusted.
TEST_F(NetTest, ACaFileThatIsNoBundleTrustsNobodyAndHoldsNothingUp) {
    const std::string dir = certDir();
    ASSERT_EQ(::mkfifo((dir + "/pipe.pem").c_str(), 0600), 0);
    // The truncate command makes a sparse file that reports 2 GiB but takes hardly any disk space;
    // the second command creates an empty file.
    ASSERT_EQ(std::system(("truncate -s 2G " + dir + "/huge.pem && : > " + dir + "/empty.pem").c_str()), 0);
    auto server = serve([](const std::string&) { return TlsReply{200, "secret", "", false}; });
    for (const char* name : {"pipe.pem", "huge.pem", "empty.pem", "missing.pem", ""}) {
        SCOPED_TRACE(name);
        // With the empty name the path is the folder itself followed by a slash, not an empty
        // string, so the system store is not chosen by accident.
        auto strict = net::makeCurlHttpClient(dir + "/" + name);
        ASSERT_NE(strict, nullptr);
        auto r = strict->get(url(*server, "/x"), 3, 1024);
        finish(*strict, *r);
        EXPECT_EQ(r->state(), State::NetworkError);
        EXPECT_EQ(r->body(), "");
    }
    // The good bundle, read once, still trusts its server after the file is gone.
    ASSERT_EQ(std::system(("cp " + dir + "/ca.pem " + dir + "/once.pem").c_str()), 0);
    // The file is removed before the first request, so this passes only if the bundle is read
    // while the client is made and kept in memory.
    auto once = net::makeCurlHttpClient(dir + "/once.pem");
    ::unlink((dir + "/once.pem").c_str());
    auto r = once->get(url(*server, "/x"), 3, 1024);
    finish(*once, *r);
    EXPECT_EQ(r->state(), State::Done) << r->error();
}

TEST_F(NetTest, ABodyOverTheCapFails) {
    auto server = serve([](const std::string&) {
        // The body is 5 MiB (5242880 bytes) against a cap of 1 MiB (1048576), so the limit is
        // passed well before the end.
        return TlsReply{200, std::string(5 << 20, 'x'), "", false};
    });
    auto big = client->get(url(*server, "/big"), 3, 1 << 20);
    finish(*client, *big);
    EXPECT_EQ(big->state(), State::NetworkError);
    EXPECT_NE(big->error().find("larger than"), std::string::npos) << big->error();
    // What arrived before the cap was hit is not handed out, so a caller never mistakes a cut body
    // for a whole one.
    EXPECT_EQ(big->body(), "");
}

TEST_F(NetTest, ASilentServerTimesOutAndACancelStopsAtOnce) {
    auto server = serve([](const std::string&) {
        TlsReply r;
        r.silent = true;
        return r;
    });
    auto slow = client->get(url(*server, "/appsetting/escape.plist"), 1, 1024);
    double took = finish(*client, *slow);
    EXPECT_EQ(slow->state(), State::NetworkError);
    EXPECT_NE(slow->error(), "");
    // The bound leaves slack over the 1 s time-out but stays far below the 15 s limit of finish(),
    // so it shows that the request ended by itself.
    EXPECT_LT(took, 5.0);

    auto cut = client->get(url(*server, "/appsetting/escape.plist"), 3, 1024);
    // One poll gets the transfer going, so the cancel meets a request in progress. The new state
    // must show at once, without another poll.
    client->poll();
    cut->cancel();
    EXPECT_EQ(cut->state(), State::Cancelled);
    EXPECT_NE(cut->error(), "");
    EXPECT_FALSE(client->busy());
    cut->cancel();  // a second cancel changes nothing
    EXPECT_EQ(cut->state(), State::Cancelled);
    // Polling after the cancel checks that the client copes with the transfer being gone.
    client->poll();
}

TEST_F(NetTest, FollowsRedirectsToHttpsOnly) {
    // The route needs the server's port, which is known only once the server runs. Capturing by
    // reference lets the value set below reach it before the first request; a copy would stay 0.
    int port = 0;
    auto server = serve([&port](const std::string& path) {
        TlsReply r;
        if (path == "/moved") {
            r.status = 302;
            r.location = "https://127.0.0.1:" + std::to_string(port) + "/here";
        } else if (path == "/downgrade") {
            r.status = 302;
            r.location = "http://127.0.0.1:" + std::to_string(port) + "/here";
        } else {
            r.body = "arrived";
        }
        return r;
    });
    port = server->port();
    auto moved = client->get(url(*server, "/moved"), 3, 1024);
    finish(*client, *moved);
    EXPECT_EQ(moved->state(), State::Done) << moved->error();
    EXPECT_EQ(moved->body(), "arrived");
    auto down = client->get(url(*server, "/downgrade"), 3, 1024);
    finish(*client, *down);
    // The redirect itself arrives over a trusted connection, yet its plain http target is refused,
    // and the request fails instead of returning the 302.
    EXPECT_EQ(down->state(), State::NetworkError);
    EXPECT_EQ(down->body(), "");
}

TEST_F(NetTest, OnlyHttpsAddressesAreFetchedAndDroppingARequestIsSafe) {
    auto r = client->get("http://127.0.0.1:9/appsetting/escape.plist", 3, 1024);
    // No poll has happened, so get() itself must refuse the address and return a request that has
    // already ended.
    EXPECT_EQ(r->state(), State::NetworkError);
    EXPECT_NE(r->error().find("https"), std::string::npos);
    EXPECT_FALSE(client->busy());

    auto server = serve([](const std::string&) { return TlsReply{200, "x", "", false}; });
    auto dropped = client->get(url(*server, "/x"), 3, 1024);
    // Destroying the request takes its transfer off the client, so the client is idle at once and
    // the poll below has nothing left to write into.
    dropped.reset();
    EXPECT_FALSE(client->busy());
    client->poll();
    // A request may outlive its client.
    auto orphan = client->get(url(*server, "/x"), 3, 1024);
    // The client goes first here; cancelling afterwards must work without reaching into it.
    client.reset();
    orphan->cancel();
    EXPECT_EQ(orphan->state(), State::Cancelled);
}

TEST(NullHttp, EveryGetFailsAtOnceWithoutAClient) {
    // Even with no client set, httpClient() returns a usable object whose requests come back
    // already failed, so callers need no null check.
    setHttpClient(nullptr);
    auto r = httpClient().get("https://127.0.0.1/x", 3, 10);
    EXPECT_EQ(r->state(), HttpRequest::State::NetworkError);
    EXPECT_NE(r->error(), "");
    EXPECT_FALSE(httpClient().busy());
}

}  // namespace
}  // namespace kel
