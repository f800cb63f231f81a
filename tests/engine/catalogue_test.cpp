// The catalogue lookup: Japanese gives the source back, English comes from
// the compiled catalogue; the page's .mo reader agrees with msgfmt's output
// and turns bytes that are no catalogue away.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/Catalogue.h"
#include "engine/MoCatalogue.h"
#include "platform/files/FolderFileSystem.h"

namespace kel {
namespace {

std::string builtCatalogue() {
    std::ifstream in(std::string(KEL_BUILD_DIR) + "/locale/en/LC_MESSAGES/kelvarro.mo", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Catalogue, JapaneseIsTheSourceAndEnglishComesFromTheCatalogue) {
    // The build's locale folder laid out as the page packs it.
    files::useFolders(KEL_BUILD_DIR);
    catalogue::MoCatalogue mo;
    catalogue::setReader(&mo);

    catalogue::setLanguage("ja");
    EXPECT_EQ("画像を保存しました", catalogue::tr("画像を保存しました"));
    catalogue::setLanguage("en");
    EXPECT_EQ("en", catalogue::language());
    EXPECT_EQ("Picture saved", catalogue::tr("画像を保存しました"));
    EXPECT_EQ("Yes", catalogue::tr("はい"));
    EXPECT_EQ("Watch a video ad\nto get a hint?", catalogue::tr("動画広告を見て\nヒントをもらいますか？"))
        << "line breaks survive the round trip";
    EXPECT_EQ("見知らぬ文", catalogue::tr("見知らぬ文")) << "a text with no translation stays readable";
    EXPECT_EQ("", catalogue::tr("")) << "never the catalogue's header";

    catalogue::setReader(nullptr);
    EXPECT_EQ("はい", catalogue::tr("はい")) << "no reader: every text stays Japanese";
    catalogue::setLanguage("fr");
    EXPECT_EQ("en", catalogue::language()) << "any language but Japanese plays in English";
    catalogue::setLanguage("ja");
}

TEST(Catalogue, BytesThatAreNoCatalogueAreTurnedAway) {
    const std::string good = builtCatalogue();
    ASSERT_GT(good.size(), 28u);
    std::string badMagic = good;
    badMagic[0] = 'x';
    std::string outside = good;
    outside[12] = '\xff';  // the originals' table far past the end
    outside[13] = '\xff';
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {{"empty", ""}, {"short", good.substr(0, 10)}, {"magic", badMagic},
                 {"table outside", outside}, {"cut", good.substr(0, good.size() / 2)}};
    for (const Case& c : cases) {
        catalogue::MoCatalogue mo;
        std::string why;
        EXPECT_FALSE(mo.load(c.bytes, why)) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
        EXPECT_EQ("はい", mo.find("はい")) << c.name << ": nothing half-read is kept";
    }
}

}  // namespace
}  // namespace kel
