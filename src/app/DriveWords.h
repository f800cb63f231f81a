// How a drive script's words are read: lines split into words (texts in
// double quotes), and the checks every number and target of a line passes
// before the script runs.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace kel::app::words {

// The longest stretch of game clock one line may ask for: a day. Beyond it a
// line is a typing slip, and running it would look like a hang.
constexpr double kMaxSeconds = 86400.0;
constexpr long long kMaxFrames = 86400LL * 60;
// Design coordinates far past any screen: a tap there is a slip, not a test.
constexpr double kMaxCoordinate = 100000.0;
constexpr int kSlots = 6;
constexpr long long kMaxPixels = 8192;

/// Splits one line into words: blanks between words, `#` starts a comment,
/// "..." is one word with \n, \t, \" and \\ unescaped. False with the reason
/// for a text that is never closed.
bool split(const std::string& line, std::vector<std::string>& out, std::string& error);

/// A finite decimal number, the whole word; no "inf", "nan", hex or blanks.
std::optional<double> real(const std::string& s);
/// A whole number, the whole word, within [lo, hi].
std::optional<long long> whole(const std::string& s, long long lo, long long hi);
/// A number of seconds from 0 to kMaxSeconds.
std::optional<double> seconds(const std::string& s);

/// Splits "NAME#N" into the name and N; N is 1 without a "#". A "#" followed
/// by something plainly meant as a number must be a whole number from 1
/// (false with the reason otherwise).
bool splitNth(const std::string& word, std::string& name, long long& nth, std::string& error);

/// How many words the target starting at w[i] takes: 3 for `xy X Y`, 2 for
/// `slot K`, 1 otherwise. False with the reason when its numbers are not
/// what it needs (a missing one included).
bool checkTarget(const std::vector<std::string>& w, size_t i, size_t& taken, std::string& error);

}  // namespace kel::app::words
