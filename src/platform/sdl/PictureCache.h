// The rasterised-picture cache in the data folder: vector art kept as PNG
// files at the pixel size it was shown at, so a later run decodes instead of
// rasterising. Every window size adds files, so the cache keeps its own
// record of what it wrote and holds their total under a cap.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace kel {

/// Reads and writes the cache's files through the installed file system and
/// trims them to a byte cap.
///
/// Frame thread only. It only ever removes files it names itself
/// ("picture-<16 hex digits>-<W>x<H>.png"); its record of them is
/// "picture-cache.txt" in the data folder. A lost or damaged record starts an
/// empty one (logged); nothing else in the data folder is touched.
class PictureCache {
public:
    /// The cap when nobody sets one: about thirty view backgrounds at the
    /// design size.
    static constexpr size_t kDefaultLimit = size_t(64) << 20;

    PictureCache() = default;
    /// Writes the record of what was read since the last write.
    ~PictureCache();
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    /// The file name of `source` rasterised at `w` x `h` pixels.
    static std::string nameFor(const std::string& source, int w, int h);
    /// True for names of the cache's own form, the only ones it removes.
    static bool isCacheFile(const std::string& name);

    void setLimit(size_t bytes) { limit_ = bytes; }
    /// The output size pictures are rasterised for now; files made for
    /// another size are the first to go.
    void setOutput(int w, int h);
    /// Reads a cache file, counting it as just used; false when it is absent.
    bool read(const std::string& name, std::string& bytes);
    /// Forgets a file that proved unreadable (it is written over next).
    void forget(const std::string& name);
    /// Writes a cache file, first removing the least recently used files
    /// (those of other output sizes first) until it fits under the cap. A
    /// file larger than the cap on its own is not kept.
    void write(const std::string& name, const std::string& bytes);
    /// Saves the record now (it is saved on every write and on destruction).
    void flush();

    /// Bytes of the files the record holds.
    size_t bytes() const { return total_; }

private:
    struct Entry {
        size_t bytes = 0;
        int outW = 0, outH = 0;  // the output size it was made for
        uint64_t used = 0;       // larger: used more recently
    };
    void load();
    std::map<std::string, Entry> entries_;
    size_t limit_ = kDefaultLimit;
    size_t total_ = 0;
    uint64_t clock_ = 0;
    int outW_ = 0, outH_ = 0;
    bool loaded_ = false, dirty_ = false;
    unsigned generation_ = 0;  // of the file system the record was read from
};

}  // namespace kel
