// What passes between the game and its screenshot process, as bytes: a
// frame to draw (its draw list, its file and the pictures given to the
// game's renderer), and the answer to "finish" (whether every shot was
// written, the first that was not, and what the drawing logged). Both ends
// are the same program, so numbers go in the machine's own order.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/DrawList.h"
#include "engine/Log.h"
#include "platform/sdl/ShotWriter.h"

namespace kel::app::wire {

/// A screenshot to draw.
struct Shot {
    DrawList frame;
    std::string file;
    std::unique_ptr<AddedPictures> added;  // null: the same as the last shot's
};

/// The answer to a finish.
struct Done {
    bool ok = true;
    std::string failed;  // the first screenshot not written, when !ok
    std::vector<log::Line> said;
};

std::string encodeShot(const DrawList& frame, const std::string& file, const AddedPictures* added);
/// False when `bytes` is not a whole shot.
bool decodeShot(const std::string& bytes, Shot& shot);

std::string encodeDone(const Done& done);
/// False when `bytes` is not a whole answer.
bool decodeDone(const std::string& bytes, Done& done);

/// What a message is.
enum class Kind : uint8_t { Shot = 1, Finish = 2, Done = 3 };

/// Sends one message on the stream socket `fd`, whole; false when the other
/// end is gone.
bool send(int fd, Kind kind, const std::string& body);
/// Reads one message from `fd`; false at the end of the stream or on a
/// message that cannot be one (larger than any frame).
bool receive(int fd, Kind& kind, std::string& body);

}  // namespace kel::app::wire
