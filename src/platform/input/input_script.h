#pragma once
// Input scripts: timed touches, keys and clicks replayed in game time (docs/input-script.md).
//
// One JSON object per line:
//   {"t": 1.0, "touch": "down", "x": 540, "y": 300, "finger": 0}
//   {"t": 1.1, "touch": "move", "x": 700, "y": 300, "over": 0.2}
//   {"t": 1.5, "touch": "up"}
//   {"t": 2.0, "key": "space"}
//   {"t": 3.0, "click": "UpgradeButton"}
//   {"t": 4.0, "touch": "down", "on": "HoldPad"}          // the centre of a named UI element
//
// An optional first line {"coordinates": "screen"} makes x and y screen pixels; without it
// (or with "canvas") they are canvas pixels.
//
// The whole script is checked when it is read: a broken line throws InputScriptError naming
// the file, the line and what is wrong, before anything runs.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/describe.h"
#include "platform/core/math.h"
#include "platform/input/input.h"

namespace railhop {

/// A script that cannot be replayed; what() reads "<file>:<line>: <what is wrong>".
class InputScriptError : public std::runtime_error {
public:
    InputScriptError(const std::string& message, int line) : std::runtime_error(message), line_(line) {}
    /// Line number (from 1) of the offending line; 0 when the file itself cannot be read.
    int line() const { return line_; }

private:
    int line_;
};

/// One checked event of a script.
struct ScriptEvent {
    enum class Kind { Down, Move, Up, Cancel, Key, Click };
    Kind kind = Kind::Down;
    double time = 0;            ///< game seconds
    int line = 0;               ///< source line, from 1
    std::int64_t finger = 0;    ///< touch events
    Vec2 position{0, 0};        ///< x and y as written (canvas or screen pixels); down, move, and up when hasPosition
    bool hasPosition = false;   ///< x and y, or "on"
    double over = 0;            ///< move: seconds over which the finger glides there (0 = at once)
    std::string name;           ///< key name, UI object name (click), or the UI element a touch is put on ("on")
};

/// A checked script and its player. Add it to the Input service as a source:
///   input.addSource(std::make_unique<InputScript>(InputScript::load(path)));
class InputScript : public InputSource {
public:
    /// Reads and checks the file at `path`; throws InputScriptError.
    static InputScript load(const std::string& path);
    /// Checks `text`; `sourceName` prefixes the error messages. Throws InputScriptError.
    static InputScript parse(std::string_view text, const std::string& sourceName);

    const std::vector<ScriptEvent>& events() const { return events_; }
    /// True when x and y are screen pixels (the first line said {"coordinates": "screen"}).
    bool screenCoordinates() const { return screenCoordinates_; }
    /// Game time at which the last event (including its glide) is over; 0 for an empty script.
    double endTime() const;

    /// Feeds every event due by `sceneTime`, and the glide positions of moving fingers. A touch
    /// "on" an element that is not showing throws InputScriptError naming the line.
    void poll(Input& input, double sceneTime) override;

private:
    struct Finger {
        std::int64_t id = 0;
        Vec2 position{0, 0};
        bool gliding = false;
        Vec2 from{0, 0}, to{0, 0};
        double start = 0, duration = 0;
        Vec2 glideAt(double time) const;
    };
    Finger& finger(std::int64_t id);
    /// Where event `e` puts its finger, in canvas pixels.
    Vec2 canvasPoint(const ScriptEvent& e, const Input& input) const;

    std::string source_;
    bool screenCoordinates_ = false;
    std::vector<ScriptEvent> events_;
    std::size_t next_ = 0;
    std::vector<Finger> fingers_;
};

/// Adds the asset kind of input scripts (.jsonl): a validation checks them as a replay would.
void registerInputScriptFiles(ComponentTypes& types);

}  // namespace railhop
