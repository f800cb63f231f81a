/*
 * Builds the table through which JSON sets and shows a component's members by name. Each add()
 * stores a reader, which checks the JSON's type and returns false with a message in err on a
 * mismatch, and a writer that produces the value for dumps. Both hold a reference to the member,
 * so they may run only while that member exists at the same address. Object references and
 * handlers are only parsed here: their addresses go to the LoadContext together with the object
 * being loaded, so the lists holding them must not be resized before it is done with them.
 */
#include "engine/Component.h"

#include "engine/Loader.h"

namespace kel {
namespace {

Json vecJson(std::initializer_list<float> v) { return Json(std::vector<float>(v)); }

// Reads between minN and maxN numbers into out, which must have room for maxN. Slots beyond the
// list's length are left alone, so the caller's initial values serve as defaults. A bad element
// can leave out partly written, which is why callers pass a local array and copy it to the member
// only on success.
bool readFloats(const Json& j, float* out, size_t minN, size_t maxN, std::string& err) {
    if (!j.is_array() || j.size() < minN || j.size() > maxN) {
        // Limits 2 and 3 give "2-3 numbers"; equal limits of 2 give "2 numbers".
        err = "expected a list of " + std::to_string(minN) +
              (minN == maxN ? "" : "-" + std::to_string(maxN)) + " numbers";
        return false;
    }
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) {
            err = "expected numbers";
            return false;
        }
        out[i] = j[i].get<float>();
    }
    return true;
}

// Checks the shape of one handler and copies it into h, which should be freshly constructed: a
// missing "target" leaves the path at "." and a missing "arg" leaves it null. Whether the method
// exists is not known here; that shows only when invokeHandlers() looks it up.
bool readHandler(const Json& j, Handler& h, std::string& err) {
    if (!j.is_object() || !j.contains("method") || !j["method"].is_string()) {
        err = "a handler needs a \"method\"";
        return false;
    }
    // An unknown key is an error, so a typing slip such as "args" does not quietly drop the
    // argument.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "method" && it.key() != "target" && it.key() != "arg") {
            err = "unknown handler field \"" + it.key() + "\"";
            return false;
        }
    h.method = j["method"].get<std::string>();
    if (j.contains("target")) {
        if (!j["target"].is_string()) {
            err = "handler target must be a path";
            return false;
        }
        h.targetPath = j["target"].get<std::string>();
    }
    if (j.contains("arg")) h.arg = j["arg"];
    return true;
}

}  // namespace

void Fields::state(const char* name, Writer write) {
    // The reader runs later, so it keeps its own copy of the name rather than the caller's
    // pointer.
    std::string n = name;
    entries_.push_back({name,
                        [n](const Json&, LoadContext&, std::string& err) {
                            err = "\"" + n + "\" is the object's own state, not set from data";
                            return false;
                        },
                        std::move(write)});
}

// Returns the first entry of that name, or null. The pointer is good only until the next add(),
// state() or custom(), which may move the entries.
const Fields::Entry* Fields::find(const std::string& name) const {
    for (auto& e : entries_)
        if (e.name == name) return &e;
    return nullptr;
}

void Fields::add(const char* name, int& v) {
    entries_.push_back({name,
                        [&v](const Json& j, LoadContext&, std::string& err) {
                            // A number written with a fraction part, even 3.0, is not an integer
                            // to the JSON library and is refused.
                            if (!j.is_number_integer()) {
                                err = "expected an integer";
                                return false;
                            }
                            v = j.get<int>();
                            return true;
                        },
                        [&v] { return Json(v); }});
}

void Fields::add(const char* name, float& v) {
    entries_.push_back({name,
                        [&v](const Json& j, LoadContext&, std::string& err) {
                            // Whole numbers are accepted too, so 3 and 3.0 both set the field.
                            if (!j.is_number()) {
                                err = "expected a number";
                                return false;
                            }
                            v = j.get<float>();
                            return true;
                        },
                        [&v] { return Json(v); }});
}

void Fields::add(const char* name, bool& v) {
    entries_.push_back({name,
                        [&v](const Json& j, LoadContext&, std::string& err) {
                            if (!j.is_boolean()) {
                                err = "expected true or false";
                                return false;
                            }
                            v = j.get<bool>();
                            return true;
                        },
                        [&v] { return Json(v); }});
}

void Fields::add(const char* name, std::string& v) {
    entries_.push_back({name,
                        [&v](const Json& j, LoadContext&, std::string& err) {
                            if (!j.is_string()) {
                                err = "expected a string";
                                return false;
                            }
                            v = j.get<std::string>();
                            return true;
                        },
                        [&v] { return Json(v); }});
}

void Fields::add(const char* name, Vec2& v) {
    entries_.push_back({name,
                        [&v](const Json& j, LoadContext&, std::string& err) {
                            // Exactly two numbers are required, and v keeps its old value when the
                            // check fails.
                            float f[2] = {0, 0};
                            if (!readFloats(j, f, 2, 2, err)) return false;
                            v = {f[0], f[1]};
                            return true;
                        },
                        [&v] {
                            return vecJson({v.x, v.y});
                        }});
}

void Fields::add(const char* name, Vec3& v) {
    entries_.push_back({name,
                        [&v](const Json& j, LoadContext&, std::string& err) {
                            // The third number may be left out: [5, 6] gives z = 0, replacing the
                            // earlier z and not keeping it.
                            float f[3] = {0, 0, 0};
                            if (!readFloats(j, f, 2, 3, err)) return false;
                            v = {f[0], f[1], f[2]};
                            return true;
                        },
                        [&v] {
                            return vecJson({v.x, v.y, v.z});
                        }});
}

void Fields::add(const char* name, Color& v) {
    entries_.push_back({name,
                        [&v](const Json& j, LoadContext&, std::string& err) {
                            // Three numbers leave alpha at 1, so [1, 0, 0] is opaque red.
                            float f[4] = {1, 1, 1, 1};
                            if (!readFloats(j, f, 3, 4, err)) return false;
                            v = {f[0], f[1], f[2], f[3]};
                            return true;
                        },
                        [&v] {
                            return vecJson({v.r, v.g, v.b, v.a});
                        }});
}

void Fields::add(const char* name, std::vector<int>& v) {
    entries_.push_back({name,
                        [&v](const Json& j, LoadContext&, std::string& err) {
                            if (!j.is_array()) {
                                err = "expected a list of integers";
                                return false;
                            }
                            // Collected aside first, so [1, 2, "x"] fails without disturbing the
                            // current list.
                            std::vector<int> out;
                            for (auto& e : j) {
                                if (!e.is_number_integer()) {
                                    err = "expected a list of integers";
                                    return false;
                                }
                                out.push_back(e.get<int>());
                            }
                            v = std::move(out);
                            return true;
                        },
                        [&v] { return Json(v); }});
}

namespace {
// Writes the object's name or null, not the {"ref": PATH} form that readRef() takes, so a dumped
// reference cannot be loaded again.
Json refJson(const ObjRef& r) {
    GameObject* o = r.get();
    return o ? Json(o->name()) : Json(nullptr);
}
// Null clears the slot at once. A path is not looked up here; the context receives the slot's
// address, the path and the object it was written on, so success means only that the JSON had the
// right shape.
bool readRef(const Json& j, ObjRef& slot, LoadContext& ctx, std::string& err, GameObject* from) {
    if (j.is_null()) {
        slot = ObjRef{};
        return true;
    }
    if (!j.is_object() || !j.contains("ref") || !j["ref"].is_string()) {
        err = "expected {\"ref\": PATH}";
        return false;
    }
    ctx.deferRef(&slot, j["ref"].get<std::string>(), from);
    return true;
}
}  // namespace

void Fields::add(const char* name, ObjRef& v) {
    entries_.push_back({name,
                        [&v](const Json& j, LoadContext& ctx, std::string& err) {
                            return readRef(j, v, ctx, err, ctx.current());
                        },
                        [&v] { return refJson(v); }, true, &v});
}

void Fields::add(const char* name, std::vector<ObjRef>& v) {
    entries_.push_back({name,
                        [&v](const Json& j, LoadContext& ctx, std::string& err) {
                            if (!j.is_array()) {
                                err = "expected a list of {\"ref\": PATH}";
                                return false;
                            }
                            // The list gets its full size before any address is taken. Growing it
                            // element by element could move the earlier slots after their
                            // addresses were handed to the context.
                            v.assign(j.size(), ObjRef{});
                            for (size_t i = 0; i < j.size(); ++i)
                                if (!readRef(j[i], v[i], ctx, err, ctx.current())) return false;
                            return true;
                        },
                        [&v] {
                            Json out = Json::array();
                            for (auto& r : v) out.push_back(refJson(r));
                            return out;
                        },
                        true});
}

void Fields::add(const char* name, AnimationCurve& v) {
    entries_.push_back({name,
                        [&v](const Json& j, LoadContext&, std::string& err) {
                            // Both a bare list of keys and an object with "keys" are accepted.
                            const Json* keys = &j;
                            if (j.is_object() && j.contains("keys")) keys = &j["keys"];
                            if (!keys->is_array()) {
                                err = "expected {\"keys\": [[t, v, in, out], ...]}";
                                return false;
                            }
                            AnimationCurve c;
                            for (auto& k : *keys) {
                                // A key needs time and value; tangents left out are 0, so [0, 1]
                                // is a key with a flat slope on both sides. An empty list is valid
                                // and makes the curve an identity.
                                float f[4] = {0, 0, 0, 0};
                                if (!readFloats(k, f, 2, 4, err)) return false;
                                c.keys.push_back({f[0], f[1], f[2], f[3]});
                            }
                            v = std::move(c);
                            return true;
                        },
                        [&v] {
                            Json keys = Json::array();
                            // Each key is written with all four numbers, including tangents the
                            // data left out.
                            for (auto& k : v.keys)
                                keys.push_back({k.time, k.value, k.inTangent, k.outTangent});
                            return Json{{"keys", keys}};
                        }});
}

void Fields::add(const char* name, std::vector<Handler>& v) {
    entries_.push_back({name,
                        [&v](const Json& j, LoadContext& ctx, std::string& err) {
                            if (!j.is_array()) {
                                err = "expected a list of handlers";
                                return false;
                            }
                            // Sized once, as for reference lists, because the context is given
                            // pointers to the elements. This also resets each handler to its
                            // defaults, so nothing of an earlier list shows through.
                            v.assign(j.size(), Handler{});
                            for (size_t i = 0; i < j.size(); ++i)
                                if (!readHandler(j[i], v[i], err)) return false;
                            // Handed over only after the whole list has parsed, so a bad entry
                            // leaves no handler of this list with the context.
                            for (auto& h : v) ctx.deferHandler(&h, ctx.current());
                            return true;
                        },
                        [&v] {
                            Json out = Json::array();
                            // The dump gives target path and method but not the argument, and the
                            // entry is marked as not readable back.
                            for (auto& h : v) out.push_back({{"target", h.targetPath}, {"method", h.method}});
                            return out;
                        },
                        true});
}

}  // namespace kel
