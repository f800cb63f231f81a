#include "engine/Object.h"

#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Scene.h"

namespace kel {
namespace objtable {
// Ids are never reused, so a handle to a destroyed object (even one from a
// previous run of the game in this process) resolves to nothing. Handles are
// resolved many times a frame: a lookup is two loads, and a page is dropped
// once every object on it is gone, so the table stays the size of what lives.
std::vector<std::unique_ptr<Page>> pages;
uint64_t generation = 0;
}  // namespace objtable

namespace {
using objtable::kPageBits;
using objtable::kPageSize;
uint64_t nextId = 1;

void enter(uint64_t id, GameObject* obj) {
    auto& p = objtable::pages;
    const uint64_t page = id >> kPageBits;
    if (page >= p.size()) p.resize(page + 1);
    // A page whose objects all went before it was full is dropped when the
    // ids move past it.
    if ((id & (kPageSize - 1)) == 0 && page > 0 && p[page - 1] && p[page - 1]->live == 0) p[page - 1].reset();
    if (!p[page]) p[page] = std::make_unique<objtable::Page>();
    p[page]->slot[id & (kPageSize - 1)] = obj;
    ++p[page]->live;
    ++objtable::generation;
}

void leave(uint64_t id) {
    auto& p = objtable::pages;
    const uint64_t page = id >> kPageBits;
    p[page]->slot[id & (kPageSize - 1)] = nullptr;
    // Ids only grow: the page the next object goes on stays, even when empty.
    if (--p[page]->live == 0 && page != (nextId >> kPageBits)) p[page].reset();
    ++objtable::generation;
}
}  // namespace

ObjRef::ObjRef(GameObject* obj) : id_(obj ? obj->id() : 0) {}

GameObject::GameObject(std::string name) : id_(nextId++), name_(std::move(name)) { enter(id_, this); }

GameObject::~GameObject() {
    children_.clear();
    components_.clear();
    leave(id_);
}

Vec3 GameObject::position() const {
    if (!parent_) return localPos_;
    return parent_->position() + localPos_.mul(parent_->lossyScale());
}

Vec3 GameObject::lossyScale() const {
    if (!parent_) return localScale_;
    return parent_->lossyScale().mul(localScale_);
}

void GameObject::setPosition(Vec3 world) {
    if (!parent_) {
        localPos_ = world;
        return;
    }
    Vec3 ps = parent_->lossyScale();
    Vec3 d = world - parent_->position();
    localPos_ = {ps.x != 0 ? d.x / ps.x : 0, ps.y != 0 ? d.y / ps.y : 0, ps.z != 0 ? d.z / ps.z : 0};
}

Scene* GameObject::scene() const {
    const GameObject* o = this;
    while (o->parent_) o = o->parent_;
    return o->scene_;
}

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (!o->active_ || o->destroyPending_) return false;
    return true;
}

void GameObject::setActive(bool on) {
    if (active_ == on) return;
    active_ = on;
    if (on && activeInHierarchy())
        if (World* w = World::current()) w->awakeTree(this);
}

Component* GameObject::addComponent(std::unique_ptr<Component> c) {
    c->owner_ = this;
    ++objtable::generation;
    components_.push_back(std::move(c));
    return components_.back().get();
}

void GameObject::setParent(GameObject* newParent, bool keepWorldPosition) {
    if (newParent == parent_) return;
    for (GameObject* p = newParent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    World* w = World::current();
    if (!w) return;
    Vec3 world = position();
    Vec3 scale = lossyScale();
    Scene* sc = scene();
    std::unique_ptr<GameObject> self = w->detach(this);
    if (!self) return;
    ++objtable::generation;
    if (newParent) {
        parent_ = newParent;
        newParent->children_.push_back(std::move(self));
    } else {
        parent_ = nullptr;
        scene_ = sc;
        if (sc) sc->roots_.push_back(std::move(self));
    }
    if (keepWorldPosition) {
        setPosition(world);
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3{1, 1, 1};
        localScale_ = {ps.x ? scale.x / ps.x : 1, ps.y ? scale.y / ps.y : 1, ps.z ? scale.z / ps.z : 1};
    }
}

GameObject* GameObject::findChild(const std::string& path) const {
    auto slash = path.find('/');
    if (slash != std::string::npos) {
        std::string head = path.substr(0, slash);
        for (auto& ch : children_)
            if (ch->name_ == head && !ch->destroyPending_)
                if (GameObject* r = ch->findChild(path.substr(slash + 1))) return r;
        return nullptr;
    }
    for (auto& ch : children_)
        if (ch->name_ == path && !ch->destroyPending_) return ch.get();
    for (auto& ch : children_)
        if (GameObject* r = ch->findChild(path)) return r;
    return nullptr;
}

}  // namespace kel
