// Synthesises every sound effect the game plays, at build time, so the
// repository carries recipes instead of binary audio.
//
// Usage: soundgen OUTDIR          writes NAME.wav for every sound
//        soundgen --check OUTDIR  verifies those files; non-zero if any is bad
//        soundgen --list          prints the sound names, one a line
//
// Output is 16-bit PCM, mono, 44100 Hz. All noise comes from seeded
// generators written out here (not <random> distributions, whose output is
// allowed to differ between standard libraries), so a given toolchain always
// produces the same bytes.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kDt = 1.0 / kRate;
// Nothing may sit above -1 dBFS: some mobile mixers clip a full-scale
// effect as soon as a second one plays over it.
constexpr double kCeilingDb = -1.0;

// Tones stop here: harmonics above it only add hiss on phone speakers.
constexpr double kTopHz = 10000.0;

using Track = std::vector<double>;

std::size_t toFrames(double seconds) {
    return seconds <= 0.0 ? 0 : static_cast<std::size_t>(std::llround(seconds * kRate));
}

double dbToGain(double db) { return std::pow(10.0, db / 20.0); }

double gainToDb(double gain) { return gain > 0.0 ? 20.0 * std::log10(gain) : -200.0; }

// Raised cosine from 0 at x<=0 to 1 at x>=1: every ramp here uses it because a
// linear ramp's corner is itself audible as a soft tick on pure tones.
double smooth(double x) {
    if (x <= 0.0) return 0.0;
    if (x >= 1.0) return 1.0;
    return 0.5 - 0.5 * std::cos(kPi * x);
}

// xorshift64*: tiny, exactly defined, identical everywhere.
class Noise {
public:
    explicit Noise(std::uint64_t seed) : state_(seed ? seed : 0x9E3779B97F4A7C15ull) {}

    // Uniform in [-1, 1).
    double white() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        const std::uint64_t r = state_ * 0x2545F4914F6CDD1Dull;
        return static_cast<double>(r >> 11) * (2.0 / 9007199254740992.0) - 1.0;
    }

    // Uniform in [lo, hi).
    double between(double lo, double hi) { return lo + (hi - lo) * 0.5 * (white() + 1.0); }

private:
    std::uint64_t state_;
};

// Second-order filter after the usual cookbook formulas. Retuning every
// sample is cheap enough here and gives clean sweeps.
class Biquad {
public:
    enum class Kind { LowPass, HighPass, BandPass };

    Biquad(Kind kind, double freq, double q) : kind_(kind) { tune(freq, q); }

    void tune(double freq, double q) {
        freq = std::clamp(freq, 10.0, 0.45 * kRate);
        q = std::max(q, 0.05);
        const double w0 = kTwoPi * freq / kRate;
        const double c = std::cos(w0);
        const double alpha = std::sin(w0) / (2.0 * q);
        double b0 = 0, b1 = 0, b2 = 0;
        switch (kind_) {
            case Kind::LowPass:
                b0 = (1 - c) / 2;
                b1 = 1 - c;
                b2 = (1 - c) / 2;
                break;
            case Kind::HighPass:
                b0 = (1 + c) / 2;
                b1 = -(1 + c);
                b2 = (1 + c) / 2;
                break;
            case Kind::BandPass:
                b0 = alpha;
                b1 = 0;
                b2 = -alpha;
                break;
        }
        const double a0 = 1 + alpha;
        b0_ = b0 / a0;
        b1_ = b1 / a0;
        b2_ = b2 / a0;
        a1_ = -2 * c / a0;
        a2_ = (1 - alpha) / a0;
    }

    double operator()(double x) {
        const double y = b0_ * x + z1_;
        z1_ = b1_ * x - a1_ * y + z2_;
        z2_ = b2_ * x - a2_ * y;
        return y;
    }

private:
    Kind kind_;
    double b0_ = 0, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double z1_ = 0, z2_ = 0;
};

using BQ = Biquad::Kind;

double peakOf(const Track& t) {
    double p = 0.0;
    for (double v : t) p = std::max(p, std::abs(v));
    return p;
}

// Mixes src into dst at `start`, scaled so that src's own peak becomes
// `peak`. Filtered noise has no predictable level, so layers are balanced by
// their peaks rather than by hand-tuned input gains.
void mixAtPeak(Track& dst, const Track& src, double start, double peak) {
    const double p = peakOf(src);
    if (p <= 0.0) return;
    const double g = peak / p;
    const std::size_t off = toFrames(start);
    for (std::size_t i = 0; i < src.size() && off + i < dst.size(); ++i) dst[off + i] += src[i] * g;
}

// One component of a struck or blown tone: frequency as a ratio of the
// note, level, and how long it lasts relative to the note's decay.
struct Partial {
    double ratio;
    double amp;
    double decayScale;
};

struct Note {
    double start = 0.0;
    double length = 10.0;  // time until the release begins
    double freq = 440.0;
    double amp = 0.5;
    double attack = 0.002;
    double decay = 1e9;  // exponential time constant while held
    double release = 0.02;
    double vibratoDepth = 0.0;  // fraction of the frequency
    double vibratoRate = 5.5;
};

void addNote(Track& t, const Note& n, std::span<const Partial> timbre) {
    const std::size_t first = toFrames(n.start);
    double phase = 0.0;
    for (std::size_t i = first; i < t.size(); ++i) {
        const double s = static_cast<double>(i - first) * kDt;
        if (s > n.length + n.release) break;
        double env = smooth(s / n.attack);
        if (s > n.length) env *= 1.0 - smooth((s - n.length) / n.release);
        if (env == 0.0 && s > n.attack) break;
        double v = 0.0;
        for (const Partial& p : timbre) {
            if (p.ratio * n.freq >= kTopHz) continue;
            v += p.amp * std::exp(-s / (n.decay * p.decayScale)) * std::sin(p.ratio * phase);
        }
        t[i] += n.amp * env * v;
        // Vibrato fades in; brass and singers settle on a note before they swing it.
        const double vib = n.vibratoDepth * smooth((s - 0.15) / 0.25) * std::sin(kTwoPi * n.vibratoRate * s);
        phase += kTwoPi * n.freq * (1.0 + vib) * kDt;
    }
}

// A note that is hit and left to ring.
void addStruck(Track& t, double start, double freq, double amp, double decay, std::span<const Partial> timbre,
               double attack = 0.001) {
    addNote(t, {.start = start, .length = 1e9, .freq = freq, .amp = amp, .attack = attack, .decay = decay},
            timbre);
}

// A single decaying sine.
void addPartial(Track& t, double start, double freq, double amp, double decay) {
    const Partial p[] = {{1.0, 1.0, 1.0}};
    addStruck(t, start, freq, amp, decay, p);
}

// A low sine whose pitch falls quickly, the way a soft body pressed by a
// blow springs back: the core of every thud here.
void addThump(Track& t, double start, double fromHz, double toHz, double decay, double amp) {
    const std::size_t first = toFrames(start);
    double phase = 0.0;
    for (std::size_t i = first; i < t.size(); ++i) {
        const double s = static_cast<double>(i - first) * kDt;
        if (s > decay * 12.0) break;
        const double f = toHz + (fromHz - toHz) * std::exp(-s / 0.025);
        t[i] += amp * smooth(s / 0.002) * std::exp(-s / decay) * std::sin(phase);
        phase += kTwoPi * f * kDt;
    }
}

// A burst of filtered noise with a fast attack and exponential tail.
void addNoiseBurst(Track& t, Noise& noise, double start, double decay, double peak, Biquad filter,
                   double attack = 0.0005) {
    Track burst(std::min(toFrames(attack + decay * 10.0), t.size()));
    for (std::size_t i = 0; i < burst.size(); ++i) {
        const double s = static_cast<double>(i) * kDt;
        const double env = smooth(s / attack) * std::exp(-std::max(0.0, s - attack) / decay);
        burst[i] = filter(noise.white() * env);
    }
    mixAtPeak(t, burst, start, peak);
}

// Linear interpolation through (time, value) points; flat beyond the ends.
double shape(std::span<const std::array<double, 2>> pts, double x) {
    if (pts.empty()) return 0.0;
    if (x <= pts.front()[0]) return pts.front()[1];
    for (std::size_t i = 1; i < pts.size(); ++i) {
        if (x <= pts[i][0]) {
            const double u = (x - pts[i - 1][0]) / std::max(1e-12, pts[i][0] - pts[i - 1][0]);
            return pts[i - 1][1] + (pts[i][1] - pts[i - 1][1]) * u;
        }
    }
    return pts.back()[1];
}

// ---------------------------------------------------------------------------
// Timbres

constexpr Partial kPure[] = {{1.0, 1.0, 1.0}};
// Glassy: a strong octave, little else, so quick chimes stay clean.
constexpr Partial kChime[] = {{1.0, 1.0, 1.0}, {2.0, 0.28, 0.55}, {3.0, 0.10, 0.35}, {4.17, 0.05, 0.25}};
// Hand-bell partials are not harmonic; the 2.76 and 5.4 give the "bell" colour
// and the hum an octave down keeps it from sounding like a glass.
constexpr Partial kBell[] = {{0.5, 0.22, 1.4},   {1.0, 1.0, 1.0},    {2.0, 0.50, 0.60}, {2.76, 0.38, 0.45},
                             {4.07, 0.20, 0.30}, {5.40, 0.14, 0.22}, {8.93, 0.05, 0.12}};
// Mostly odd harmonics, falling fast: round but present, for the start chime.
constexpr Partial kWarm[] = {{1.0, 1.0, 1.0}, {2.0, 0.18, 0.7}, {3.0, 0.12, 0.6}, {5.0, 0.04, 0.4}};
// A soft square: the cheerful toy-like voice for picking things up.
constexpr Partial kSquare[] = {
    {1.0, 1.0, 1.0}, {3.0, 0.30, 0.7}, {5.0, 0.16, 0.5}, {7.0, 0.09, 0.4}, {9.0, 0.05, 0.3}};
constexpr Partial kPing[] = {{1.0, 1.0, 1.0}, {2.0, 0.12, 0.5}, {2.92, 0.07, 0.35}};
constexpr Partial kBeep[] = {{1.0, 1.0, 1.0}, {3.0, 0.12, 1.0}};
constexpr Partial kTimpani[] = {{1.0, 1.0, 1.0}, {1.5, 0.45, 0.7}, {1.99, 0.30, 0.6}, {2.44, 0.15, 0.45}};

// A hard hit on a small piece of steel: a crack of noise and a handful of
// inharmonic modes that die in tens of milliseconds. `pitch` scales the modes
// so the two hits of one action do not sound copied.
void addMetalHit(Track& t, Noise& noise, double start, double amp, double pitch) {
    addNoiseBurst(t, noise, start, 0.003, 0.9 * amp, Biquad(BQ::HighPass, 1800, 0.7));
    constexpr std::array<std::array<double, 3>, 5> kModes = {{
        {2150, 0.50, 0.060},
        {3420, 0.40, 0.045},
        {4870, 0.34, 0.035},
        {6310, 0.24, 0.025},
        {7900, 0.14, 0.020},
    }};
    for (const auto& m : kModes) addPartial(t, start, m[0] * pitch, m[1] * amp, m[2]);
}

// ---------------------------------------------------------------------------
// The sounds

Track makeSuccess(Noise&) {
    Track t(toFrames(0.95));
    addStruck(t, 0.003, 1046.50, 0.55, 0.22, kChime);  // C6
    addStruck(t, 0.088, 1318.51, 0.60, 0.24, kChime);  // E6
    addStruck(t, 0.173, 1567.98, 0.80, 0.38, kChime);  // G6, held longest: the answer lands here
    addStruck(t, 0.173, 2093.00, 0.16, 0.28, kChime);  // octave glint on top
    return t;
}

Track makeStart(Noise&) {
    Track t(toFrames(0.85));
    // A pickup on the open fifth, then the full chord: reads as "go", where
    // the solved chime reads as "done".
    for (double f : {392.00, 587.33})
        addNote(t,
                {.start = 0.003,
                 .length = 0.08,
                 .freq = f,
                 .amp = 0.28,
                 .attack = 0.004,
                 .decay = 0.3,
                 .release = 0.03},
                kWarm);
    for (double f : {523.25, 659.25, 783.99, 1046.50})
        addNote(t,
                {.start = 0.11,
                 .length = 0.45,
                 .freq = f,
                 .amp = 0.22,
                 .attack = 0.006,
                 .decay = 0.5,
                 .release = 0.22},
                kWarm);
    addStruck(t, 0.11, 2093.00, 0.06, 0.25, kChime);
    return t;
}

Track makePin(Noise&) {
    Track t(toFrames(0.45));
    addStruck(t, 0.003, 1760.0, 0.8, 0.11, kPing);
    // A second voice a few cents sharp shimmers against the first, which is
    // what makes a ping ask for attention instead of just ticking.
    addStruck(t, 0.003, 1765.0, 0.3, 0.13, kPing);
    return t;
}

Track makeSelect(Noise& noise) {
    Track t(toFrames(0.06));
    addStruck(t, 0.002, 1500.0, 0.6, 0.010, kPing);
    addNoiseBurst(t, noise, 0.002, 0.002, 0.25, Biquad(BQ::LowPass, 3000, 0.7));
    return t;
}

Track makeSwitch(Noise& noise) {
    Track t(toFrames(0.17));
    // Two contact snaps a few ms apart; a single one sounds like a tap, not a toggle.
    addNoiseBurst(t, noise, 0.002, 0.0012, 0.9, Biquad(BQ::BandPass, 4200, 1.5));
    addPartial(t, 0.002, 5300.0, 0.25, 0.004);
    addNoiseBurst(t, noise, 0.011, 0.0010, 0.5, Biquad(BQ::BandPass, 3100, 1.5));
    addNote(t,
            {.start = 0.03, .length = 0.07, .freq = 2349.32, .amp = 0.22, .attack = 0.003, .release = 0.012},
            kBeep);
    return t;
}

Track makeSet(Noise& noise) {
    Track t(toFrames(0.32));
    addNoiseBurst(t, noise, 0.002, 0.0025, 0.45, Biquad(BQ::HighPass, 2500, 0.7));  // first contact
    addThump(t, 0.016, 170.0, 85.0, 0.055, 1.0);
    addNoiseBurst(t, noise, 0.016, 0.030, 0.55, Biquad(BQ::LowPass, 700, 0.7));
    addNoiseBurst(t, noise, 0.016, 0.050, 0.40, Biquad(BQ::BandPass, 380, 5.0));  // the shelf it sits on
    return t;
}

Track makeLock(Noise& noise) {
    Track t(toFrames(0.36));
    addMetalHit(t, noise, 0.003, 0.35, 1.0);  // the bolt starts to move
    addMetalHit(t, noise, 0.075, 1.0, 0.92);  // and hits home
    addThump(t, 0.075, 260.0, 180.0, 0.02, 0.45);
    return t;
}

Track makeJailClose(Noise& noise) {
    Track t(toFrames(1.0));
    addNoiseBurst(t, noise, 0.002, 0.09, 1.0, Biquad(BQ::LowPass, 800, 0.7));
    addNoiseBurst(t, noise, 0.002, 0.02, 0.5, Biquad(BQ::LowPass, 3000, 0.7));
    addThump(t, 0.002, 75.0, 48.0, 0.22, 0.9);
    // The bars and frame ring on. Each mode has a twin a hair away so the
    // ring beats slowly, like a big, not quite uniform lump of iron.
    constexpr std::array<std::array<double, 3>, 10> kRing = {{
        {97, 0.35, 0.75},
        {213, 0.40, 0.60},
        {342, 0.30, 0.55},
        {486, 0.28, 0.45},
        {731, 0.22, 0.38},
        {1043, 0.16, 0.30},
        {1390, 0.12, 0.25},
        {1826, 0.09, 0.20},
        {2450, 0.06, 0.15},
        {3170, 0.04, 0.10},
    }};
    for (const auto& m : kRing) {
        addPartial(t, 0.002, m[0], m[1], m[2]);
        addPartial(t, 0.002, m[0] * 1.004 + 0.7, m[1] * 0.6, m[2] * 0.9);
    }
    addMetalHit(t, noise, 0.085, 0.35, 0.8);  // the latch catching
    return t;
}

Track makeMeshi(Noise&) {
    Track t(toFrames(1.0));
    addStruck(t, 0.003, 659.25, 0.8, 0.45, kBell);  // ding, E5
    addStruck(t, 0.36, 523.25, 0.9, 0.50, kBell);   // dong, C5
    return t;
}

Track makeGetItem(Noise& noise) {
    Track t(toFrames(0.8));
    const double run[] = {783.99, 987.77, 1174.66};  // G5 B5 D6, staccato
    for (std::size_t i = 0; i < std::size(run); ++i)
        addNote(t,
                {.start = 0.004 + 0.055 * static_cast<double>(i),
                 .length = 0.045,
                 .freq = run[i],
                 .amp = 0.45,
                 .attack = 0.002,
                 .decay = 0.08,
                 .release = 0.02},
                kSquare);
    addNote(t,
            {.start = 0.17,
             .length = 0.33,
             .freq = 1567.98,
             .amp = 0.55,
             .attack = 0.003,
             .decay = 0.35,
             .release = 0.25,
             .vibratoDepth = 0.006,
             .vibratoRate = 7.0},
            kSquare);
    // Glitter: high noise flickering fast, plus a few tiny bells tumbling down.
    Track glitter(toFrames(0.5));
    Biquad bp(BQ::BandPass, 7000, 3.0), hp(BQ::HighPass, 5000, 0.7), lp(BQ::LowPass, 10000, 0.7);
    for (std::size_t i = 0; i < glitter.size(); ++i) {
        const double s = static_cast<double>(i) * kDt;
        const double env = smooth(s / 0.03) * std::exp(-s / 0.12) * (1.0 - smooth((s - 0.4) / 0.1)) *
                           (0.5 + 0.5 * std::sin(kTwoPi * 24.0 * s));
        glitter[i] = lp(hp(bp(noise.white()))) * env;
    }
    mixAtPeak(t, glitter, 0.17, 0.12);
    addStruck(t, 0.25, 3135.96, 0.12, 0.15, kPure);
    addStruck(t, 0.31, 2637.02, 0.10, 0.15, kPure);
    addStruck(t, 0.37, 3520.00, 0.08, 0.15, kPure);
    return t;
}

// A brass-like voice: a sawtooth whose upper harmonics open as the note
// swells, which is most of what separates a horn from an organ.
struct Brass {
    double start;
    double length;
    double freq;
    double amp;
    double bright;
};

void addBrass(Track& t, const Brass& b) {
    constexpr double kAttack = 0.035, kRelease = 0.14;
    const std::size_t first = toFrames(b.start);
    const int harmonics = std::clamp(static_cast<int>(9000.0 / b.freq), 1, 24);
    double phase = 0.0;
    for (std::size_t i = first; i < t.size(); ++i) {
        const double s = static_cast<double>(i - first) * kDt;
        if (s > b.length + kRelease) break;
        double env = smooth(s / kAttack) * (0.8 + 0.2 * std::exp(-s / 0.12)) * std::exp(-s / 4.0);
        if (s > b.length) env *= 1.0 - smooth((s - b.length) / kRelease);
        const double open = 0.8 + b.bright * env;
        double v = 0.0;
        for (int n = 1; n <= harmonics; ++n) v += std::exp(-(n - 1) / open) / n * std::sin(n * phase);
        t[i] += b.amp * env * v;
        const double vib = 0.004 * smooth((s - 0.25) / 0.2) * std::sin(kTwoPi * 5.2 * s);
        phase += kTwoPi * b.freq * (1.0 + vib) * kDt;
    }
}

Track makeEnding(Noise&) {
    Track t(toFrames(3.6));
    // Melody: a rising call, an answer, then up through A and B to the
    // home note, which is held while everything else settles.
    const Brass melody[] = {
        {0.004, 0.12, 392.00, 0.30, 6}, {0.14, 0.12, 523.25, 0.30, 6}, {0.28, 0.12, 659.25, 0.30, 6},
        {0.42, 0.40, 783.99, 0.32, 6},  {0.84, 0.12, 659.25, 0.28, 6}, {0.98, 0.12, 783.99, 0.30, 6},
        {1.12, 0.52, 880.00, 0.32, 6},  {1.68, 0.26, 987.77, 0.32, 6}, {1.96, 1.20, 1046.50, 0.34, 6},
    };
    for (const Brass& b : melody) addBrass(t, b);
    // Chords underneath: C, F, G, C.
    struct Chord {
        double start, length;
        std::array<double, 5> notes;
    };
    const Chord chords[] = {
        {0.42, 0.66, {261.63, 329.63, 392.00, 0, 0}},
        {1.12, 0.52, {174.61, 220.00, 261.63, 349.23, 0}},
        {1.68, 0.26, {196.00, 246.94, 293.66, 392.00, 0}},
        {1.96, 1.25, {130.81, 196.00, 261.63, 329.63, 392.00}},
    };
    for (const Chord& c : chords) {
        for (double f : c.notes)
            if (f > 0) addBrass(t, {c.start, c.length, f, 0.11, 2.5});
    }
    // Timpani on each chord change.
    const double drums[][2] = {{0.42, 130.81}, {1.12, 87.31}, {1.68, 98.00}, {1.96, 130.81}};
    for (const auto& d : drums) addStruck(t, d[0], d[1], 0.35, 0.35, kTimpani, 0.003);
    addStruck(t, 1.96, 2093.00, 0.08, 0.5, kChime);
    addStruck(t, 2.10, 2637.02, 0.06, 0.5, kChime);
    return t;
}

Track makeOpen(Noise& noise) {
    Track t(toFrames(0.8));
    addMetalHit(t, noise, 0.003, 0.6, 0.75);  // the latch lets go
    // The hinge: stick-slip friction is a train of small jolts whose rate
    // wanders; resonators give it the body of the door.
    constexpr double kFrom = 0.07, kTo = 0.76;
    Track creak(toFrames(kTo - kFrom));
    Biquad r1(BQ::BandPass, 640, 9), r2(BQ::BandPass, 1270, 11), r3(BQ::BandPass, 2350, 7);
    Biquad dull(BQ::LowPass, 3500, 0.7);
    double cycle = 0.0;
    for (std::size_t i = 0; i < creak.size(); ++i) {
        const double u = static_cast<double>(i) / static_cast<double>(creak.size());
        // Slow at first, a groan as the door swings fastest, slowing again.
        const double rate =
            55.0 + 150.0 * std::pow(std::sin(kPi * u), 1.5) + 20.0 * std::sin(kTwoPi * 3.0 * u);
        cycle += rate * kDt;
        double x = 0.02 * noise.white();
        if (cycle >= 1.0) {
            cycle -= 1.0 + 0.25 * noise.white();  // uneven spacing keeps it from buzzing
            x += noise.between(0.6, 1.0);
        }
        const double env =
            smooth(u / 0.09) * (1.0 - smooth((u - 0.82) / 0.18)) * (0.75 + 0.25 * std::sin(kPi * u));
        creak[i] = env * dull(r1(x) + 0.7 * r2(x) + 0.35 * r3(x));
    }
    mixAtPeak(t, creak, kFrom, 0.75);
    return t;
}

// A rubber washer dragged over brass: the pitch creeps up as the hand
// speeds up and it chatters, unlike the slow clicking creak of a hinge.
void addSqueak(Track& t, Noise& noise, double start, double length, double fromHz, double toHz, double peak) {
    Track sq(toFrames(length));
    Biquad wander(BQ::LowPass, 25, 0.7), grip(BQ::LowPass, 60, 0.7);
    Biquad rasp(BQ::BandPass, 3000, 2.0);
    double phase = 0.0;
    for (std::size_t i = 0; i < sq.size(); ++i) {
        const double s = static_cast<double>(i) * kDt;
        const double u = s / length;
        const double f = (fromHz + (toHz - fromHz) * smooth(u)) *
                         (1.0 + 0.03 * std::sin(kTwoPi * 12.0 * s) + 1.2 * wander(noise.white()));
        // The washer grabs and slips irregularly, so the level flutters.
        const double g = std::clamp(0.7 + 6.0 * grip(noise.white()), 0.2, 1.0);
        // Stick-slip is closer to a sawtooth than to a sine.
        double tone = 0.0;
        for (int n = 1; n <= 5; ++n) tone += std::sin(n * phase) / n;
        const double env = smooth(s / 0.03) * (1.0 - smooth((s - length + 0.06) / 0.06));
        sq[i] = env * g * (tone + 0.6 * rasp(noise.white()));
        phase += kTwoPi * f * kDt;
    }
    mixAtPeak(t, sq, start, peak);
}

Track makeJyaguchi(Noise& noise) {
    Track t(toFrames(0.72));
    addSqueak(t, noise, 0.01, 0.28, 1050.0, 1480.0, 0.85);
    addSqueak(t, noise, 0.36, 0.30, 1150.0, 1620.0, 1.0);
    return t;
}

Track makePage(Noise& noise) {
    Track t(toFrames(0.45));
    // The swish: band-passed noise whose centre rises as the page lifts and
    // falls back as it comes down.
    constexpr std::array<double, 2> kCentre[] = {{0.0, 600}, {0.55, 3200}, {1.0, 1800}};
    constexpr std::array<double, 2> kLevel[] = {{0.0, 0.0},  {0.05, 0.35}, {0.16, 1.0},
                                                {0.26, 0.7}, {0.36, 0.15}, {0.42, 0.0}};
    Track swish(t.size());
    Biquad bp1(BQ::BandPass, 600, 1.2), bp2(BQ::BandPass, 600, 1.2);
    for (std::size_t i = 0; i < swish.size(); ++i) {
        const double s = static_cast<double>(i) * kDt;
        const double centre = shape(kCentre, s / 0.42);
        bp1.tune(centre, 1.2);
        bp2.tune(centre * 1.3, 1.2);
        swish[i] = bp2(bp1(noise.white())) * shape(kLevel, s);
    }
    mixAtPeak(t, swish, 0.0, 0.8);
    // Crinkle: paper fibres snapping, denser where the page moves fastest.
    for (int k = 0; k < 16; ++k) {
        const double at = noise.between(0.04, 0.30);
        addNoiseBurst(t, noise, at, 0.0008, 0.25 * shape(kLevel, at) + 0.03, Biquad(BQ::BandPass, 4500, 1.0));
    }
    addNoiseBurst(t, noise, 0.30, 0.025, 0.3, Biquad(BQ::LowPass, 500, 0.7));  // the page lands
    return t;
}

Track makeHuton(Noise& noise) {
    Track t(toFrames(0.62));
    // Air pushed out of the quilt: dark noise that darkens further as it dies.
    Track air(t.size());
    Biquad lp1(BQ::LowPass, 1100, 0.7), lp2(BQ::LowPass, 1100, 0.7);
    for (std::size_t i = 0; i < air.size(); ++i) {
        const double s = static_cast<double>(i) * kDt;
        const double cutoff = 260.0 + 840.0 * std::exp(-s / 0.12);
        lp1.tune(cutoff, 0.7);
        lp2.tune(cutoff, 0.7);
        air[i] = lp2(lp1(noise.white())) * smooth(s / 0.045) * std::exp(-std::max(0.0, s - 0.045) / 0.13);
    }
    mixAtPeak(t, air, 0.0, 0.8);
    addThump(t, 0.03, 80.0, 48.0, 0.09, 0.75);
    addNoiseBurst(t, noise, 0.03, 0.06, 0.4, Biquad(BQ::LowPass, 200, 0.7));
    return t;
}

Track makeMove(Noise& noise) {
    Track t(toFrames(0.3));
    addThump(t, 0.006, 120.0, 70.0, 0.028, 0.55);  // heel
    addNoiseBurst(t, noise, 0.006, 0.02, 0.45, Biquad(BQ::LowPass, 450, 0.7));
    addNoiseBurst(t, noise, 0.012, 0.01, 0.12, Biquad(BQ::HighPass, 2000, 0.7));  // sole scuffing
    constexpr double kFrom = 0.04, kTo = 0.27;
    Track whoosh(toFrames(kTo - kFrom));
    // Air, not hiss: two band-passes in a row keep the sweep narrow and dark.
    Biquad bp1(BQ::BandPass, 350, 1.1), bp2(BQ::BandPass, 350, 1.1);
    for (std::size_t i = 0; i < whoosh.size(); ++i) {
        const double u = static_cast<double>(i) / static_cast<double>(whoosh.size());
        const double centre = 350.0 + 1150.0 * u;
        bp1.tune(centre, 1.1);
        bp2.tune(centre, 1.1);
        const double env = std::pow(std::sin(kPi * u), 2.0);
        whoosh[i] = bp2(bp1(noise.white())) * env;
    }
    mixAtPeak(t, whoosh, kFrom, 0.6);
    return t;
}

// ---------------------------------------------------------------------------
// The catalogue

struct Sound {
    std::string_view name;
    Track (*make)(Noise&);
    double peakDb;     // final level; quiet UI ticks sit well under the story sounds
    double fadeOut;    // seconds; ringing sounds need a long tail fade
    double minLength;  // allowed duration, checked by --check
    double maxLength;
};

constexpr Sound kSounds[] = {
    {"success", makeSuccess, -1.5, 0.15, 0.05, 1.0}, {"set", makeSet, -2.0, 0.02, 0.05, 1.0},
    {"open", makeOpen, -3.0, 0.03, 0.05, 1.0},       {"page", makePage, -4.0, 0.02, 0.05, 1.0},
    {"huton", makeHuton, -3.0, 0.05, 0.05, 1.0},     {"jyaguchi", makeJyaguchi, -6.0, 0.02, 0.05, 1.0},
    {"move", makeMove, -5.0, 0.02, 0.05, 1.0},       {"getItem", makeGetItem, -3.0, 0.10, 0.05, 1.0},
    {"lock", makeLock, -2.0, 0.05, 0.05, 1.0},       {"switch", makeSwitch, -4.0, 0.02, 0.05, 1.0},
    {"meshi", makeMeshi, -2.0, 0.15, 0.05, 1.0},     {"jailclose", makeJailClose, -1.2, 0.20, 0.05, 1.0},
    {"ending", makeEnding, -1.5, 0.25, 2.0, 4.0},    {"select", makeSelect, -9.0, 0.01, 0.05, 1.0},
    {"start", makeStart, -1.5, 0.15, 0.05, 1.0},     {"pin", makePin, -3.0, 0.08, 0.05, 1.0},
};

// FNV-1a of the name: every sound keeps its own noise whatever else is
// added to or reordered in the catalogue.
std::uint64_t seedFor(std::string_view name) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : name) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

// DC removal, edge fades and levelling, then 16-bit quantisation.
std::vector<std::int16_t> finish(Track t, const Sound& s) {
    // Noise layers and asymmetric thumps leave a little DC; taken out here it
    // cannot become a thump of its own at the end fade.
    double x1 = 0.0, y1 = 0.0;
    const double r = 1.0 - kTwoPi * 20.0 / kRate;
    for (double& v : t) {
        const double y = v - x1 + r * y1;
        x1 = v;
        y1 = y;
        v = y;
    }
    const std::size_t in = std::min(t.size(), toFrames(0.002));
    const std::size_t out = std::min(t.size(), toFrames(s.fadeOut));
    for (std::size_t i = 0; i < in; ++i) t[i] *= smooth(static_cast<double>(i) / static_cast<double>(in));
    for (std::size_t k = 0; k < out; ++k)
        t[t.size() - 1 - k] *= smooth(static_cast<double>(k) / static_cast<double>(out));

    std::vector<std::int16_t> pcm(t.size(), 0);
    const double peak = peakOf(t);
    if (peak <= 1e-9) {
        std::fprintf(stderr, "soundgen: %.*s rendered silent\n", static_cast<int>(s.name.size()),
                     s.name.data());
        return pcm;
    }
    const double gain = dbToGain(std::min(s.peakDb, kCeilingDb)) / peak;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const long q = std::lround(t[i] * gain * 32767.0);
        pcm[i] = static_cast<std::int16_t>(std::clamp(q, -32767L, 32767L));
    }
    return pcm;
}

void putLe(std::string& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::string encodeWav(const std::vector<std::int16_t>& pcm) {
    const auto dataBytes = static_cast<std::uint32_t>(pcm.size() * 2);
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    putLe(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    putLe(out, 16, 4);
    putLe(out, 1, 2);  // PCM
    putLe(out, 1, 2);  // mono
    putLe(out, kRate, 4);
    putLe(out, kRate * 2, 4);  // bytes per second
    putLe(out, 2, 2);          // block align
    putLe(out, 16, 2);         // bits per sample
    out += "data";
    putLe(out, dataBytes, 4);
    for (std::int16_t v : pcm) putLe(out, static_cast<std::uint16_t>(v), 2);
    return out;
}

fs::path fileFor(const fs::path& dir, std::string_view name) { return dir / (std::string(name) + ".wav"); }

int generate(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "soundgen: cannot create %s: %s\n", dir.string().c_str(), ec.message().c_str());
        return 1;
    }
    int failures = 0;
    for (const Sound& s : kSounds) {
        Noise noise(seedFor(s.name));
        const std::string bytes = encodeWav(finish(s.make(noise), s));
        // Written aside and renamed, so an interrupted build never leaves a
        // half file that looks up to date.
        const fs::path target = fileFor(dir, s.name);
        fs::path temp = target;
        temp += ".tmp";
        {
            std::ofstream f(temp, std::ios::binary | std::ios::trunc);
            f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            if (!f) {
                std::fprintf(stderr, "soundgen: cannot write %s\n", temp.string().c_str());
                ++failures;
                continue;
            }
        }
        fs::rename(temp, target, ec);
        if (ec) {
            std::fprintf(stderr, "soundgen: cannot replace %s: %s\n", target.string().c_str(),
                         ec.message().c_str());
            fs::remove(temp, ec);
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

// ---------------------------------------------------------------------------
// Checking

std::uint32_t getLe(const std::string& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i])) << (8 * i);
    return v;
}

// Reads a 16-bit mono 44100 Hz PCM WAV. Returns an empty string on success,
// else what is wrong with it.
std::string readWav(const fs::path& path, std::vector<std::int16_t>& pcm) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return "missing or unreadable";
    const std::string b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0)
        return "not a RIFF/WAVE file";
    bool haveFormat = false;
    std::size_t at = 12;
    while (at + 8 <= b.size()) {
        const std::string id = b.substr(at, 4);
        const std::size_t size = getLe(b, at + 4, 4);
        const std::size_t body = at + 8;
        if (size > b.size() - body) return "chunk '" + id + "' runs past the end of the file";
        if (id == "fmt ") {
            if (size < 16) return "format chunk too short";
            const auto format = getLe(b, body, 2), channels = getLe(b, body + 2, 2);
            const auto rate = getLe(b, body + 4, 4), bits = getLe(b, body + 14, 2);
            if (format != 1 || channels != 1 || rate != static_cast<std::uint32_t>(kRate) || bits != 16)
                return "format is " + std::to_string(format) + "/" + std::to_string(channels) + "ch/" +
                       std::to_string(rate) + "Hz/" + std::to_string(bits) +
                       "bit, want PCM mono 44100 Hz 16-bit";
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) return "data chunk before format chunk";
            pcm.resize(size / 2);
            for (std::size_t i = 0; i < pcm.size(); ++i)
                pcm[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(getLe(b, body + 2 * i, 2)));
            return "";
        }
        at = body + size + (size & 1);  // chunks are padded to even length
    }
    return haveFormat ? "no data chunk" : "no format chunk";
}

int check(const fs::path& dir) {
    // Loud enough to hear on a phone speaker; quiet edges mean no click.
    constexpr double kMinPeakDb = -30.0, kMinRmsDb = -50.0;
    constexpr int kEdgeLimit = 328;  // 1% of full scale
    const int ceiling = static_cast<int>(std::lround(32767.0 * dbToGain(kCeilingDb)));
    int failures = 0;
    for (const Sound& s : kSounds) {
        const fs::path path = fileFor(dir, s.name);
        std::vector<std::int16_t> pcm;
        std::string problem = readWav(path, pcm);
        double seconds = 0.0, peakDb = -200.0, rmsDb = -200.0;
        if (problem.empty()) {
            seconds = static_cast<double>(pcm.size()) / kRate;
            int peak = 0;
            double sum = 0.0;
            for (std::int16_t v : pcm) {
                peak = std::max(peak, std::abs(static_cast<int>(v)));
                sum += static_cast<double>(v) * v;
            }
            peakDb = gainToDb(peak / 32767.0);
            rmsDb =
                pcm.empty() ? -200.0 : gainToDb(std::sqrt(sum / static_cast<double>(pcm.size())) / 32767.0);
            char why[160] = "";
            if (seconds < s.minLength - 1e-9 || seconds > s.maxLength + 1e-9)
                std::snprintf(why, sizeof why, "length %.3f s outside %.2f-%.2f s", seconds, s.minLength,
                              s.maxLength);
            else if (peakDb < kMinPeakDb || rmsDb < kMinRmsDb)
                std::snprintf(why, sizeof why, "nearly silent (peak %.1f dBFS, rms %.1f dBFS)", peakDb,
                              rmsDb);
            else if (peak > ceiling)
                std::snprintf(why, sizeof why, "peak %.2f dBFS above the %.0f dBFS ceiling", peakDb,
                              kCeilingDb);
            else if (std::abs(static_cast<int>(pcm.front())) > kEdgeLimit ||
                     std::abs(static_cast<int>(pcm.back())) > kEdgeLimit)
                std::snprintf(why, sizeof why, "starts or ends away from zero (%d, %d): it will click",
                              pcm.front(), pcm.back());
            problem = why;
        }
        if (problem.empty()) {
            std::printf("ok   %-10.*s %.3f s  peak %6.2f dBFS  rms %6.2f dBFS\n",
                        static_cast<int>(s.name.size()), s.name.data(), seconds, peakDb, rmsDb);
        } else {
            std::printf("FAIL %-10.*s %s: %s\n", static_cast<int>(s.name.size()), s.name.data(),
                        path.string().c_str(), problem.c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

int usage() {
    std::fprintf(stderr, "usage: soundgen OUTDIR | soundgen --check OUTDIR | soundgen --list\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view first = argc > 1 ? argv[1] : "";
    if (argc == 2 && first == "--list") {
        for (const Sound& s : kSounds) std::printf("%.*s\n", static_cast<int>(s.name.size()), s.name.data());
        return 0;
    }
    if (argc == 3 && first == "--check") return check(argv[2]);
    if (argc == 2 && !first.empty() && first.front() != '-') return generate(argv[1]);
    return usage();
}
