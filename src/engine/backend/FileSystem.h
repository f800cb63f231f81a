// Every file the engine and the game read or write: the packed assets
// (Images/, Sounds/, Prefabs/, Scenes/, settings.json), the persistent data
// folder, and files a tester names on the command line. On the desktop the
// assets are a folder; on a phone or in a browser they are packed, so
// nothing above the platform opens a file itself.
#pragma once
#include <string>
#include <vector>

namespace kel {

/// Reads assets and reads and writes the data folder.
///
/// Frame thread only. Paths of assets are relative to the asset root and use
/// '/' ("Scenes/TitleScene.json"); names in the data folder are plain file
/// names ("image.png", "escape_tarrowby.plist"), never with "..". No call
/// throws: a missing or unreadable file answers false (reads log nothing,
/// since asking for a file that may be absent is normal); a failed write logs
/// an error line naming the file and leaves an earlier file of that name intact.
class IFileSystem {
public:
    virtual ~IFileSystem() = default;

    /// True when the asset at `path` exists.
    virtual bool assetExists(const std::string& path) = 0;
    /// Reads a whole asset into `out`; false when it is missing or unreadable.
    virtual bool readAsset(const std::string& path, std::string& out) = 0;

    /// The full path of a name in the data folder, for platform calls that
    /// need a real file (a screenshot capture, a share sheet).
    virtual std::string dataPath(const std::string& name) = 0;
    /// True when the data folder holds `name`.
    virtual bool dataExists(const std::string& name) = 0;
    /// Reads a whole file of the data folder; false when missing or unreadable,
    /// and (with an error line) when it is no regular file or larger than any
    /// file the game writes, checked before a byte is read.
    virtual bool readData(const std::string& name, std::string& out) = 0;
    /// Replaces a file of the data folder as a whole (written aside into a
    /// file made afresh, then renamed over), so a crash leaves the old file or
    /// the new, never half. A link in the way is replaced, never followed.
    virtual bool writeData(const std::string& name, const std::string& bytes) = 0;
    /// Deletes a file of the data folder; true when it is gone afterwards.
    virtual bool removeData(const std::string& name) = 0;

    /// Reads a file a tester named by full path (settings, installed list);
    /// false when it is missing, no regular file, too large or unreadable.
    virtual bool readExternal(const std::string& path, std::string& out) = 0;
};

/// The file system of this run. Set once by the application before anything
/// loads; until then (and in tests that set none) a null one answers false.
IFileSystem& fileSystem();
/// Installs `fs` (not owned; it must outlive every use). Null restores the null one.
void setFileSystem(IFileSystem* fs);
/// Changes whenever another file system is installed, so caches of what was
/// read know when to forget it.
unsigned fileSystemGeneration();

}  // namespace kel
