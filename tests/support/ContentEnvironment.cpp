// Every test of the game's folders starts with the shipped content lists
// loaded, whatever file system the test then installs for itself.
#include <gtest/gtest.h>

#include "engine/backend/FileSystem.h"
#include "platform/files/FolderFileSystem.h"
#include "state/Content.h"

namespace {

class ContentEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        auto folder = kel::files::makeFolderFileSystem(KEL_BUILD_DIR "/assets", "");
        kel::setFileSystem(folder.get());
        const bool ok = kel::loadContent();
        kel::setFileSystem(nullptr);
        if (!ok) FAIL() << "the shipped content lists do not load cleanly";
    }
};

const auto* const kRegistered = ::testing::AddGlobalTestEnvironment(new ContentEnvironment);

}  // namespace
