/*
 * Mostly prints timings instead of judging them: the mode after a tap that follows a message by 44
 * to 50 frames, and how many frames pass before the tutorial's game lock returns to zero.
 */
#include "scene/SceneTestSupport.h"
namespace kel::testing { namespace {
class Probe : public SceneTest {};
TEST_F(Probe, MessageFirstAcceptedTap) {
    for (int k = 44; k <= 50; ++k) {
        gsm->showTextMessage("x");
        ASSERT_EQ(1, framesUntil([&] { return gsm->messageShown(); }));
        // message shown on frame S (just stepped). release on frame S+k
        frames(k - 2);
        tap(tc->blackBar);
        printf("release at S+%d -> mode %d\n", k, tc->mode());
        playToIdle();
    }
}
TEST_F(Probe, Tutorial) {
    gsm->_eventList.push_back(EventContainer::make(EventContainer::EVENT_TYUTRIAL));
    eng->step();
    int n = framesUntil([&] { return gsm->_gameLock == 0; });
    printf("tutorial lock free after %d frames past step frame\n", n);
}
}}
