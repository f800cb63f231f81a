// The browser build's platform: the page's canvas, Web Audio, pointer and
// page events, the browser's storage, fetch and the page's share and links.
// Built only by the web build; the app wires it up as it does the desktop's.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/backend/Audio.h"
#include "engine/backend/Clock.h"
#include "engine/backend/Device.h"
#include "engine/backend/Events.h"
#include "engine/backend/Http.h"
#include "engine/backend/KeyValueStore.h"
#include "engine/backend/Renderer.h"

namespace kel::web {

struct PageParts {
    std::unique_ptr<IRenderer> renderer;  // draws on the page's canvas
    std::unique_ptr<IAudio> audio;
    std::unique_ptr<IEventSource> events;
    std::unique_ptr<IClock> clock;
};

/// The canvas "kelvarro" of the page (made if the page has none). `fitPage`:
/// the canvas follows the page's size and reports every change; otherwise it
/// is w x h pixels (0 or less: 720 x 1152) and the page input is ignored.
PageParts makePageParts(int w, int h, bool fitPage);

/// True once after a picture finished decoding, so the frame showing it is
/// drawn again even though the game changed nothing.
bool picturesArrived();

/// Installs the file system of the page: assets packed under `assetRoot`,
/// the data folder `dataDir` kept in the browser's storage.
void useBrowserFiles(const std::string& assetRoot, const std::string& dataDir);

/// The save store of `dataDir` in the browser's storage: one record, written
/// whole at every commit as one JSON text.
std::unique_ptr<KeyValueStore> openBrowserStore(const std::string& dataDir);

/// GETs through the browser's fetch.
std::unique_ptr<IHttpClient> makeFetchClient();

struct DeviceConfig {
    std::string lang;                    // "ja" or "en" over the page's language; "" keeps it
    std::vector<std::string> installed;  // package names that count as installed
    bool offline = false;
    bool openPages = true;  // false in drive scripts: addresses and shares are recorded, nothing opens
};

/// Links in a new tab, the browser's share (or a downloaded picture), the
/// page's language and reachability. Install it with kel::setDevice.
std::unique_ptr<IDevice> makeBrowserDevice(DeviceConfig config);
/// The last address the installed browser device let through ("" before
/// any); nullopt when another device is installed.
std::optional<std::string> lastOpenedUrl();

/// True while the page's sound is paused or not yet allowed to start.
bool audioPaused();

/// Calls the exported kel_web_frame on every animation frame of the page
/// until stopFrames. Each call is guarded: a fault in one frame is logged
/// and the next frame still runs.
void startFrames();
/// Ends the animation frames startFrames began.
void stopFrames();
/// Asks for no animation frame until page input comes, a picture finishes
/// decoding or `seconds` pass; then the frames go on as before.
void sleepFrames(double seconds);

/// A parameter of the page's address ("" when absent).
std::string pageParam(const std::string& name);

/// Tells the page a drive script or the game ended with `code`.
void reportExit(int code);

}  // namespace kel::web
