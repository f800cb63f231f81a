// What one frame draws, as data: the engine builds the list from the world,
// signs it to tell whether the screen changed, and submits it to a renderer.
// Keeping the three apart lets a run compute every frame yet produce pixels
// only when someone looks.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/backend/Renderer.h"

namespace kel {

class GameObject;
class SpriteRenderer;
class Material;

/// One call to the renderer.
struct DrawCall {
    enum Kind { Picture, Fill, Ring, Words };
    Kind kind = Picture;
    std::string path;  // Picture
    Rect rect{};       // Picture, Fill; a Ring's centre is rect.x, rect.y
    Color color{};
    bool flipX = false, flipY = false;
    float radius = 0, thickness = 0;  // Ring
    TextDraw text{};                  // Words
};

/// A frame: the clear colour, the calls in order, the output size they were
/// laid out for, and whether pictures were left out to be loaded on later frames.
struct DrawList {
    int width = 0, height = 0;
    Color clear = Color::black();
    std::vector<DrawCall> calls;
    bool deferred = false;
};

/// A hash of everything a draw list would put on screen: equal signatures,
/// equal pixels. Never 0, so 0 can mean "nothing drawn yet".
uint64_t drawSignature(const DrawList& list);

/// Says that the same list now draws other pixels: a renderer has a
/// better raster of a picture it showed (the exact one in place of a
/// stand-in). Every signature made after it differs from those before, so
/// the frame is drawn again. Any thread.
void picturesChanged();

/// Draws the list on `renderer` as one frame, begin to present.
void submitDrawList(const DrawList& list, IRenderer& renderer);
/// Makes the renderer calls of `calls` in order: what submitDrawList does
/// between begin and present.
void drawCalls(const std::vector<DrawCall>& calls, IRenderer& renderer);

/// What a material drawer knows of the sprite it draws.
struct SpriteDraw {
    GameObject* object = nullptr;
    SpriteRenderer* sprite = nullptr;
    Material* material = nullptr;
    float alpha = 1;          // the group alpha of the canvas it sits in (1 in the world)
    float pixelsPerUnit = 1;  // screen pixels per design unit
    Vec2 centre{};            // the object's position on screen
    double sceneTime = 0;     // seconds since the active scene loaded
};

/// Draws a sprite whose Material names a shader the game registered, instead
/// of its picture: appends its calls to `out`.
using MaterialDrawer = std::function<void(const SpriteDraw& sprite, std::vector<DrawCall>& out)>;

/// Registers (or replaces) the drawer of a material shader name. Frame thread;
/// registered once at start-up, like component types.
void registerMaterialDrawer(const std::string& shader, MaterialDrawer drawer);
/// The drawer of a shader name, or null.
const MaterialDrawer* materialDrawer(const std::string& shader);

}  // namespace kel
