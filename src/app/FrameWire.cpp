/*
 * Turns screenshots and the answer to a finish into flat byte strings and back, and carries them
 * over a stream socket. A message is a kind byte, a length and then the body, which one of the
 * encoders builds and the matching decoder reads. Nothing in a body names its fields, so an
 * encoder and its decoder must keep the same fields, order and widths: a change to one needs the
 * same change in the other.
 */
#include "app/FrameWire.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <type_traits>

namespace kel::app::wire {
namespace {

// No message comes near this: a frame is a few hundred calls, and the
// pictures given to the game are each under the picture size limit.
constexpr uint64_t kMostBytes = uint64_t(1) << 30;

class Out {
public:
    // Copies the raw bytes of the value, so its width in the message is the width of T; callers
    // cast enums, flags and sizes to a fixed type first.
    template <typename T>
    void put(T value) {
        static_assert(std::is_trivially_copyable_v<T>);
        bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    // An 8 byte length, then the characters: "abc" takes 11 bytes, and zero bytes inside the text
    // survive.
    void put(const std::string& s) {
        put(uint64_t(s.size()));
        bytes += s;
    }
    void put(const Rect& r) { put(r.x), put(r.y), put(r.w), put(r.h); }
    void put(const Color& c) { put(c.r), put(c.g), put(c.b), put(c.a); }
    std::string bytes;
};

class In {
public:
    explicit In(const std::string& bytes) : bytes_(bytes) {}
    template <typename T>
    bool get(T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        // at_ never passes the end, so the subtraction cannot wrap: with 10 bytes and at_ at 8, a
        // 4 byte value is refused because 2 < 4.
        if (bytes_.size() - at_ < sizeof value) return false;
        std::memcpy(&value, bytes_.data() + at_, sizeof value);
        at_ += sizeof value;
        return true;
    }
    bool get(std::string& s) {
        uint64_t n = 0;
        // The length is compared with what is left before it is used, so a huge one neither
        // overflows at_ nor allocates anything.
        if (!get(n) || n > bytes_.size() - at_) return false;
        s.assign(bytes_, at_, size_t(n));
        at_ += size_t(n);
        return true;
    }
    bool get(Rect& r) { return get(r.x) && get(r.y) && get(r.w) && get(r.h); }
    bool get(Color& c) { return get(c.r) && get(c.g) && get(c.b) && get(c.a); }
    bool done() const { return at_ == bytes_.size(); }

private:
    // Held by reference: the string must outlive the reader.
    const std::string& bytes_;
    size_t at_ = 0;
};

bool sendAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        // Without MSG_NOSIGNAL a closed other end would raise SIGPIPE instead of returning an
        // error. The leading :: picks the system call over this namespace's own send.
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

bool readAll(int fd, char* data, size_t size) {
    while (size > 0) {
        // A stream may hand over fewer bytes than asked for, so the loop goes on where it stopped;
        // 0 means the stream ended before the message did.
        const ssize_t n = ::read(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

}  // namespace

std::string encodeShot(const DrawList& frame, const std::string& file, const AddedPictures* added) {
    Out out;
    out.put(file);
    // Keeps null apart from an empty map: null writes 0 and no count, an empty map writes 1 and a
    // count of 0.
    out.put(uint8_t(added != nullptr));
    if (added) {
        out.put(uint64_t(added->size()));
        for (const auto& [path, bytes] : *added) out.put(path), out.put(bytes);
    }
    out.put(int32_t(frame.width)), out.put(int32_t(frame.height));
    out.put(frame.clear);
    out.put(uint8_t(frame.deferred));
    out.put(uint64_t(frame.calls.size()));
    // Every field is written whatever the kind of call, so the decoder needs no branches by kind.
    for (const DrawCall& d : frame.calls) {
        out.put(uint8_t(d.kind));
        out.put(d.path);
        out.put(d.rect);
        out.put(d.color);
        out.put(uint8_t(d.flipX)), out.put(uint8_t(d.flipY));
        out.put(d.radius), out.put(d.thickness);
        out.put(d.text.text);
        out.put(d.text.fontSize);
        out.put(d.text.box);
        out.put(d.text.color);
        out.put(uint8_t(d.text.align));
        out.put(d.text.lineSpacing);
    }
    // A plain return would copy a member of a local; the move hands the buffer over.
    return std::move(out.bytes);
}

bool decodeShot(const std::string& bytes, Shot& shot) {
    In in(bytes);
    uint8_t hasAdded = 0;
    if (!in.get(shot.file) || !in.get(hasAdded)) return false;
    // A shot may be used again, so pictures from an earlier decode are dropped even when this one
    // carries none.
    shot.added.reset();
    if (hasAdded) {
        uint64_t n = 0;
        if (!in.get(n)) return false;
        shot.added = std::make_unique<AddedPictures>();
        for (uint64_t i = 0; i < n; ++i) {
            std::string path, picture;
            if (!in.get(path) || !in.get(picture)) return false;
            (*shot.added)[path] = std::move(picture);
        }
    }
    int32_t w = 0, h = 0;
    uint8_t deferred = 0;
    uint64_t calls = 0;
    if (!in.get(w) || !in.get(h) || !in.get(shot.frame.clear) || !in.get(deferred) || !in.get(calls))
        return false;
    shot.frame.width = w;
    shot.frame.height = h;
    shot.frame.deferred = deferred != 0;
    shot.frame.calls.clear();
    for (uint64_t i = 0; i < calls; ++i) {
        DrawCall d;
        uint8_t kind = 0, flipX = 0, flipY = 0, align = 0;
        // The kind and align bytes are checked before they are cast to enums below; being
        // unsigned, they need only the upper bound.
        if (!in.get(kind) || kind > DrawCall::Words || !in.get(d.path) || !in.get(d.rect) ||
            !in.get(d.color) || !in.get(flipX) || !in.get(flipY) || !in.get(d.radius) ||
            !in.get(d.thickness) || !in.get(d.text.text) || !in.get(d.text.fontSize) || !in.get(d.text.box) ||
            !in.get(d.text.color) || !in.get(align) || align > uint8_t(TextAlign::Right) ||
            !in.get(d.text.lineSpacing))
            return false;
        d.kind = DrawCall::Kind(kind);
        d.flipX = flipX != 0;
        d.flipY = flipY != 0;
        d.text.align = TextAlign(align);
        shot.frame.calls.push_back(std::move(d));
    }
    // Bytes left over mean the two ends disagree on the layout, so that fails as well. After a
    // false the shot may be half filled.
    return in.done();
}

std::string encodeDone(const Done& done) {
    Out out;
    out.put(uint8_t(done.ok));
    out.put(done.failed);
    out.put(uint64_t(done.said.size()));
    for (const log::Line& l : done.said) {
        out.put(uint8_t(l.level)), out.put(uint8_t(l.once));
        out.put(l.text);
    }
    return std::move(out.bytes);
}

bool decodeDone(const std::string& bytes, Done& done) {
    In in(bytes);
    uint8_t ok = 0;
    uint64_t n = 0;
    if (!in.get(ok) || !in.get(done.failed) || !in.get(n)) return false;
    done.ok = ok != 0;
    done.said.clear();
    for (uint64_t i = 0; i < n; ++i) {
        uint8_t level = 0, once = 0;
        std::string text;
        if (!in.get(level) || level > log::Line::Error || !in.get(once) || !in.get(text)) return false;
        done.said.push_back({log::Line::Level(level), std::move(text), once != 0});
    }
    return in.done();
}

bool send(int fd, Kind kind, const std::string& body) {
    Out head;
    head.put(uint8_t(kind));
    head.put(uint64_t(body.size()));
    // The head is 9 bytes, 1 of kind and 8 of length. Head and body go in separate calls, so two
    // threads must not send on one socket at once.
    return sendAll(fd, head.bytes.data(), head.bytes.size()) && sendAll(fd, body.data(), body.size());
}

bool receive(int fd, Kind& kind, std::string& body) {
    uint8_t k = 0;
    uint64_t n = 0;
    // The length is held to the limit before the body is resized to it, so a damaged head cannot
    // ask for a giant buffer.
    if (!readAll(fd, reinterpret_cast<char*>(&k), 1) || !readAll(fd, reinterpret_cast<char*>(&n), sizeof n) ||
        n > kMostBytes)
        return false;
    body.resize(size_t(n));
    if (!readAll(fd, body.data(), body.size())) return false;
    // Set only once the whole body is in; on a false the kind is untouched, though the body may
    // have been resized.
    kind = Kind(k);
    return true;
}

}  // namespace kel::app::wire
