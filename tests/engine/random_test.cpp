// The seeded source picks the same things on every standard library: the
// generator is the standard's, the mapping onto ranges is ours, and both are
// pinned to known values here.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "engine/Random.h"

namespace kel {
namespace {

TEST(RandomTest, GeneratorIsTheStandardsSixtyFourBitTwister) {
    random::seed(5489);  // the generator's default seed: its 10000th output is fixed by the standard
    uint64_t v = 0;
    for (int i = 0; i < 10000; ++i) v = random::next();
    EXPECT_EQ(v, 9981545732273789042ull);
}

TEST(RandomTest, MappingGivesKnownValuesForKnownSeeds) {
    struct Case {
        uint64_t seed;
        int lo, hi;
        std::vector<int> want;
    };
    for (const Case& c : std::vector<Case>{
             {1, 0, 9, {8, 2, 0, 6, 4, 9}},
             {42, -5, 1000000, {489637, 397003, 78323, 736231, 560582, 11985}},
             {7, INT_MIN, INT_MAX, {1801902503}},
         }) {
        SCOPED_TRACE(c.seed);
        random::seed(c.seed);
        std::vector<int> got;
        for (size_t i = 0; i < c.want.size(); ++i) got.push_back(random::range(c.lo, c.hi));
        EXPECT_EQ(got, c.want);
    }
    random::seed(1);
    EXPECT_DOUBLE_EQ(random::unit(), 0.13387664401253263);
    EXPECT_DOUBLE_EQ(random::unit(), 0.13640703636619722);
}

TEST(RandomTest, RangesStayInsideAndCoverTheirEnds) {
    random::seed(3);
    EXPECT_EQ(random::range(4, 4), 4);
    EXPECT_EQ(random::range(9, 2), 9);  // an empty range answers its low end
    std::vector<int> seen(3, 0);
    for (int i = 0; i < 3000; ++i) {
        int r = random::range(-1, 1);
        ASSERT_GE(r, -1);
        ASSERT_LE(r, 1);
        ++seen[r + 1];
    }
    for (int n : seen) EXPECT_GT(n, 800);  // each third is hit about 1000 times
    for (int i = 0; i < 1000; ++i) {
        double u = random::unit();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
    }
}

}  // namespace
}  // namespace kel
