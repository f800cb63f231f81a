// Test entry point: quiet log echo, so failures stand out.
#include <gtest/gtest.h>

#include "engine/Log.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    kel::log::setEcho(false);
    return RUN_ALL_TESTS();
}
