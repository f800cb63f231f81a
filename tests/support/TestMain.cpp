// Test entry point: quiet log echo, so failures stand out; shared pictures
// go to a folder of the test run's own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/Log.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    kel::log::setEcho(false);
    // A share in a test saves its picture here, never in the tester's own pictures.
    std::string pictures = "/tmp/kel-test-pictures-" + std::to_string(::getpid());
    ::setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
    int rc = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(pictures, ec);
    return rc;
}
