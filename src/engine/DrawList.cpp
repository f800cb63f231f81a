/*
 * Signs a frame's draw list, plays it into a renderer, and keeps the table of material drawers by
 * shader name. The signature covers the list and a picture generation shared by the whole process,
 * so a better raster changes it even when the list is the same. Submitting announces the pictures
 * first, then makes the calls between begin and present.
 */
#include "engine/DrawList.h"

#include <atomic>
#include <map>

namespace kel {
namespace {

// FNV-1a over the draw calls of a frame.
struct Signature {
    uint64_t h = 1469598103934665603ull;
    void bytes(const void* p, size_t n) {
        auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    void f(float v) { bytes(&v, sizeof v); }
    void s(const std::string& v) {
        bytes(v.data(), v.size());
        // Four zero bytes end the string, so "ab" then "c" hashes differently from "a" then "bc".
        f(0);
    }
    void rect(const Rect& r) {
        f(r.x);
        f(r.y);
        f(r.w);
        f(r.h);
    }
    void color(const Color& c) {
        f(c.r);
        f(c.g);
        f(c.b);
        f(c.a);
    }
};

// Bumped by picturesChanged(): part of every signature.
std::atomic<uint64_t> pictureGeneration{0};

std::map<std::string, MaterialDrawer>& drawers() {
    static std::map<std::string, MaterialDrawer> d;
    return d;
}

}  // namespace

uint64_t drawSignature(const DrawList& list) {
    Signature sig;
    const uint64_t generation = pictureGeneration.load();
    // Until the first picturesChanged() the signature depends on the list alone.
    if (generation != 0) sig.bytes(&generation, sizeof generation);
    sig.f(float(list.width));
    sig.f(float(list.height));
    sig.color(list.clear);
    for (const DrawCall& d : list.calls) {
        sig.f(float(d.kind));
        sig.s(d.path);
        sig.rect(d.rect);
        // Words are drawn in text.color, so that is the colour that must count for them.
        sig.color(d.kind == DrawCall::Words ? d.text.color : d.color);
        sig.f(d.radius);
        sig.f(d.thickness);
        sig.f(d.flipX ? 1.f : 0.f);
        sig.f(d.flipY ? 1.f : 0.f);
        if (d.kind == DrawCall::Words) {
            sig.s(d.text.text);
            sig.rect(d.text.box);
            sig.f(d.text.fontSize);
            sig.f(float(d.text.align));
            sig.f(d.text.lineSpacing);
        }
    }
    return sig.h == 0 ? 1 : sig.h;
}

void picturesChanged() { pictureGeneration.fetch_add(1); }

void submitDrawList(const DrawList& list, IRenderer& renderer) {
    // Each use points at the path inside the list, so the list must stay unchanged until
    // preparePictures() returns.
    std::vector<PictureUse> uses;
    for (const DrawCall& d : list.calls)
        if (d.kind == DrawCall::Picture) uses.push_back({&d.path, d.rect, d.color});
    if (!uses.empty()) renderer.preparePictures(uses);
    renderer.begin(list.clear);
    drawCalls(list.calls, renderer);
    renderer.present();
}

void drawCalls(const std::vector<DrawCall>& calls, IRenderer& renderer) {
    for (const DrawCall& d : calls) {
        switch (d.kind) {
            case DrawCall::Picture:
                renderer.drawImage(d.path, d.rect, d.color, d.flipX, d.flipY);
                break;
            case DrawCall::Fill:
                renderer.fillRect(d.rect, d.color);
                break;
            case DrawCall::Ring:
                renderer.drawRing({d.rect.x, d.rect.y}, d.radius, d.thickness, d.color);
                break;
            case DrawCall::Words:
                renderer.drawText(d.text);
                break;
        }
    }
}

void registerMaterialDrawer(const std::string& shader, MaterialDrawer drawer) {
    drawers()[shader] = std::move(drawer);
}

// The pointer survives later registrations, since a std::map does not move its entries;
// registering the same name again replaces the drawer behind it.
const MaterialDrawer* materialDrawer(const std::string& shader) {
    auto it = drawers().find(shader);
    return it == drawers().end() ? nullptr : &it->second;
}

}  // namespace kel
