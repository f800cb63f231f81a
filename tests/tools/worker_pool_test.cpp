// The search's kept workers: answers come back in the requests' order over
// several batches from the same processes, and a worker that dies costs its
// request alone, never the batch or the tool.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include <unistd.h>

#include "WorkerPool.h"

namespace kel::testing {
namespace {

using proof::WorkerPool;

TEST(WorkerPool, AnswersInOrderFromTheSameWorkersBatchAfterBatch) {
    // Each answer says which process made it and how many it had made.
    int made = 0;
    WorkerPool pool(3, [&made](const std::string& r) {
        return r + "@" + std::to_string(::getpid()) + "#" + std::to_string(++made);
    });
    ASSERT_EQ(pool.size(), 3);
    std::set<std::string> pids;
    int mostMade = 0;
    for (int batch = 0; batch < 3; ++batch) {
        std::vector<std::string> requests;
        for (int i = 0; i < 20; ++i) requests.push_back(std::to_string(batch) + "-" + std::to_string(i));
        auto answers = pool.run(requests);
        ASSERT_EQ(answers.size(), requests.size());
        for (size_t i = 0; i < requests.size(); ++i) {
            ASSERT_TRUE(answers[i]) << requests[i];
            const std::string& a = *answers[i];
            EXPECT_EQ(a.substr(0, a.find('@')), requests[i]);
            pids.insert(a.substr(a.find('@') + 1, a.find('#') - a.find('@') - 1));
            mostMade = std::max(mostMade, std::stoi(a.substr(a.find('#') + 1)));
        }
    }
    EXPECT_EQ(pids.size(), 3u);
    EXPECT_FALSE(pids.count(std::to_string(::getpid()))) << "the work ran in the workers";
    EXPECT_GT(mostMade, 20) << "a worker lives on from one batch to the next";
    EXPECT_EQ(made, 0);
}

TEST(WorkerPool, AWorkerThatDiesCostsItsRequestAlone) {
    WorkerPool pool(2, [](const std::string& r) -> std::string {
        if (r == "die") ::_exit(1);
        if (r == "big") return std::string(1 << 20, 'x');  // more than a socket holds at once
        return "ok " + r;
    });
    ASSERT_EQ(pool.size(), 2);
    auto answers = pool.run({"a", "die", "big", "b", "c"});
    ASSERT_EQ(answers.size(), 5u);
    EXPECT_FALSE(answers[1]);
    EXPECT_EQ(answers[0].value_or(""), "ok a");
    EXPECT_EQ(answers[2].value_or("").size(), size_t(1) << 20);
    EXPECT_EQ(answers[3].value_or(""), "ok b");
    EXPECT_EQ(answers[4].value_or(""), "ok c");
    EXPECT_EQ(pool.size(), 1) << "the dead worker left the pool";
    auto again = pool.run({"d"});
    EXPECT_EQ(again[0].value_or(""), "ok d");
}

}  // namespace
}  // namespace kel::testing
