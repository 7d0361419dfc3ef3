/*
 * Reads a script of one JSON object per line into a checked, time-ordered event list, then replays
 * it into Input. parse walks the lines, and the read helpers throw InputScriptError through
 * LineChecker at the first fault, while a list of fingers now down carries state from line to
 * line. poll moves next_ forward through the events that are due and then advances the gliding
 * fingers. It relies on the times never going backwards, which parse has enforced. Element names
 * are looked up only during replay, so an unknown one surfaces there and not in parse.
 */
#include "platform/input/input_script.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/core/types.h"
#include "platform/textio/json_text.h"
#include "platform/textio/text_file.h"
#include "platform/time/clock.h"

namespace railhop {

namespace {

using Json = nlohmann::json;

// Checks the fields of one script line and puts the source name and line number in front of each
// message. parse makes a new one for each line that isn't blank.
class LineChecker {
public:
    LineChecker(const std::string& source, int line) : source_(source), line_(line) {}
    // Being noreturn, it lets the checks below go straight on to use the value, such as the
    // iterator in number().
    [[noreturn]] void fail(const std::string& what) const {
        throw InputScriptError(source_ + ":" + std::to_string(line_) + ": " + what, line_);
    }
    double number(const Json& obj, const char* key) const {
        auto it = obj.find(key);
        if (it == obj.end()) fail(std::string("\"") + key + "\" is missing");
        if (!it->is_number() || !std::isfinite(it->get<double>()))
            fail(std::string("\"") + key + "\" must be a number, not " + it->dump());
        return it->get<double>();
    }
    /// A screen position: a number a float can hold.
    float coordinate(const Json& obj, const char* key) const {
        // Converting a double beyond the float range is undefined in C++, so the range is checked
        // before the cast: 1e39 fails, 1e38 passes.
        const double v = number(obj, key);
        if (std::fabs(v) > std::numeric_limits<float>::max())
            fail(std::string("\"") + key + "\" is far off the screen: " + obj.at(key).dump());
        return static_cast<float>(v);
    }
    std::string text(const Json& obj, const char* key) const {
        // The key must be present: at() would otherwise throw the JSON library's own exception
        // instead of an InputScriptError. Callers test with contains() first.
        const Json& v = obj.at(key);
        if (!v.is_string() || v.get<std::string>().empty())
            fail(std::string("\"") + key + "\" must be a non-empty string, not " + v.dump());
        return v.get<std::string>();
    }
    // Turns a misspelt field such as "ovr" into an error instead of a setting that is silently
    // ignored.
    void onlyFields(const Json& obj, std::initializer_list<const char*> allowed, const std::string& what) const {
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            const bool known = std::any_of(allowed.begin(), allowed.end(), [&](const char* a) { return it.key() == a; });
            if (!known) fail("\"" + it.key() + "\" is not a field of " + what);
        }
    }

private:
    // Held by reference, so the source name must outlive the checker; parse passes its own
    // parameter, which does.
    const std::string& source_;
    int line_;
};

// A finger that is down at this point of the script, with the line that put it there for the
// message about a second "down".
struct DownState {
    std::int64_t finger;
    int line;
};

// The line as one JSON object; fails on anything else.
Json readLineObject(std::string_view raw, const LineChecker& check) {
    Json obj;
    const JsonTextResult parsed = parseJsonText(raw, obj);
    if (!parsed.ok) check.fail("not valid JSON at column " + std::to_string(parsed.errorAt.column) + ": " + parsed.error);
    // A repeated key is an error because the parsed object can keep only one value for it; the
    // first one found is reported.
    if (!parsed.duplicateKeys.empty()) check.fail(parsed.duplicateKeys.front());
    if (!obj.is_object()) check.fail("each line must be one JSON object, not " + obj.dump());
    return obj;
}

// {"coordinates": "canvas" | "screen"}, allowed only as the first line; true for screen pixels.
bool readCoordinates(const Json& obj, const LineChecker& check, bool firstLine) {
    // First means the first line with content: blank lines above it are allowed, an event line is
    // not.
    if (!firstLine) check.fail("\"coordinates\" goes on the first line, before every event");
    check.onlyFields(obj, {"coordinates"}, "the coordinates line");
    const std::string units = check.text(obj, "coordinates");
    if (units != "canvas" && units != "screen")
        check.fail("\"coordinates\" must be \"canvas\" or \"screen\", not \"" + units + "\"");
    return units == "screen";
}

// The event's time: never negative, never before the previous event's.
double readTime(const Json& obj, const LineChecker& check, double lastTime) {
    const double time = check.number(obj, "t");
    if (time < 0) check.fail("\"t\" must not be negative");
    // Equal times pass, so several events can share one moment and are replayed in written order.
    // poll stops at the first event not yet due, so a time running backwards would hold up the
    // events behind it.
    if (time < lastTime) {
        std::ostringstream m;
        m << "times go backwards: t " << time << " comes after t " << lastTime;
        check.fail(m.str());
    }
    return time;
}

// A touch event's kind, finger, place ("x" and "y", or "on") and glide. Returns the kind as written.
std::string readTouch(const Json& obj, const LineChecker& check, ScriptEvent& ev) {
    const Json& touch = obj.at("touch");
    // A value that is not a string becomes an empty kind and ends in the last branch, whose
    // message shows the value as written.
    const std::string kind = touch.is_string() ? touch.get<std::string>() : std::string();
    if (kind == "down") {
        ev.kind = ScriptEvent::Kind::Down;
        check.onlyFields(obj, {"t", "touch", "x", "y", "on", "finger"}, "a \"down\" event");
    } else if (kind == "move") {
        ev.kind = ScriptEvent::Kind::Move;
        check.onlyFields(obj, {"t", "touch", "x", "y", "on", "finger", "over"}, "a \"move\" event");
    } else if (kind == "up") {
        ev.kind = ScriptEvent::Kind::Up;
        check.onlyFields(obj, {"t", "touch", "x", "y", "on", "finger"}, "an \"up\" event");
    } else if (kind == "cancel") {
        ev.kind = ScriptEvent::Kind::Cancel;
        check.onlyFields(obj, {"t", "touch", "finger"}, "a \"cancel\" event");
    } else {
        check.fail("\"touch\" must be one of down, move, up, cancel, not " + touch.dump());
    }

    if (auto f = obj.find("finger"); f != obj.end()) {
        // A number written as 1.0 is a floating-point value in JSON terms here and is refused;
        // without the field the finger is 0.
        if (!f->is_number_integer() || f->get<std::int64_t>() < 0)
            check.fail("\"finger\" must be a whole number from 0, not " + f->dump());
        ev.finger = f->get<std::int64_t>();
    }
    const bool needsPosition = ev.kind == ScriptEvent::Kind::Down || ev.kind == ScriptEvent::Kind::Move;
    const bool hasX = obj.contains("x"), hasY = obj.contains("y");
    // Only "up" needs this test: for "down" and "move" a lone x or y fails below, when
    // coordinate() finds the other one missing.
    if (ev.kind == ScriptEvent::Kind::Up && hasX != hasY)
        check.fail("an \"up\" event takes both \"x\" and \"y\" or neither");
    if (obj.contains("on")) {
        if (hasX || hasY) check.fail("\"on\" puts the finger on an element: it takes no \"x\" or \"y\"");
        // Only the name is kept here; canvasPoint asks for the element's place when the event is
        // replayed.
        ev.name = check.text(obj, "on");
        ev.hasPosition = true;
    } else if (needsPosition || hasX) {
        ev.position = {check.coordinate(obj, "x"), check.coordinate(obj, "y")};
        ev.hasPosition = true;
    }
    if (obj.contains("over")) {
        // Only "move" gets this far with an "over" field, since onlyFields has refused it for the
        // other kinds.
        ev.over = check.number(obj, "over");
        if (ev.over < 0) check.fail("\"over\" must not be negative");
    }
    return kind;
}

// Keeps `down`, the fingers down so far, up to date: a finger goes down once at a time, and
// moves, lifts or is cancelled only while it is down.
void followFinger(std::vector<DownState>& down, const ScriptEvent& ev, const std::string& kind,
                  const LineChecker& check) {
    auto it = std::find_if(down.begin(), down.end(), [&](const DownState& d) { return d.finger == ev.finger; });
    if (ev.kind == ScriptEvent::Kind::Down) {
        if (it != down.end())
            check.fail("finger " + std::to_string(ev.finger) + " is already down (since line " +
                       std::to_string(it->line) + ")");
        down.push_back({ev.finger, ev.line});
    } else {
        if (it == down.end())
            check.fail("\"" + kind + "\" of finger " + std::to_string(ev.finger) + ", which is not down");
        // Moves leave the entry in place. A script may end with fingers still down, as nothing
        // checks the list after the last line.
        if (ev.kind == ScriptEvent::Kind::Up || ev.kind == ScriptEvent::Kind::Cancel) down.erase(it);
    }
}

// One event line: a touch, a key or a click.
ScriptEvent readEvent(const Json& obj, const LineChecker& check, int lineNumber, double lastTime,
                      std::vector<DownState>& down) {
    ScriptEvent ev;
    ev.line = lineNumber;
    ev.time = readTime(obj, check, lastTime);

    // Counts the kind fields, so that a line with none and a line with two each get their own
    // message.
    const int kinds = static_cast<int>(obj.contains("touch")) + static_cast<int>(obj.contains("key")) +
                      static_cast<int>(obj.contains("click"));
    if (kinds == 0) check.fail("needs one of \"touch\", \"key\" or \"click\"");
    if (kinds > 1) check.fail("has more than one of \"touch\", \"key\" and \"click\"");

    if (obj.contains("key")) {
        check.onlyFields(obj, {"t", "key"}, "a key event");
        ev.kind = ScriptEvent::Kind::Key;
        ev.name = check.text(obj, "key");
    } else if (obj.contains("click")) {
        check.onlyFields(obj, {"t", "click"}, "a click event");
        ev.kind = ScriptEvent::Kind::Click;
        ev.name = check.text(obj, "click");
    } else {
        const std::string kind = readTouch(obj, check, ev);
        followFinger(down, ev, kind, check);
    }
    return ev;
}

}  // namespace

InputScript InputScript::load(const std::string& path) {
    std::string text, why;
    if (!readTextFile(path, text, why)) throw InputScriptError("cannot read the input script " + path + ": " + why, 0);
    return parse(text, path);
}

InputScript InputScript::parse(std::string_view text, const std::string& sourceName) {
    InputScript script;
    script.source_ = sourceName;
    bool firstLine = true;
    std::vector<DownState> down;  // fingers down at this point of the script
    double lastTime = 0;
    int lineNumber = 0;
    std::size_t pos = 0;
    // The <= gives a last line without a newline its turn. For "ab\ncd" the line ends are 2 and 5,
    // then pos becomes 6 and passes the size of 5. An empty text makes one blank pass and yields
    // an empty script.
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view raw = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        // Blank lines count towards the line number but do not use up the first-line place of
        // "coordinates".
        if (raw.find_first_not_of(" \t") == std::string_view::npos) continue;

        const LineChecker check(sourceName, lineNumber);
        const Json obj = readLineObject(raw, check);
        const bool wasFirst = firstLine;
        firstLine = false;
        if (obj.contains("coordinates")) {
            script.screenCoordinates_ = readCoordinates(obj, check, wasFirst);
            continue;
        }
        ScriptEvent ev = readEvent(obj, check, lineNumber, lastTime, down);
        lastTime = ev.time;
        script.events_.push_back(std::move(ev));
    }
    return script;
}

double InputScript::endTime() const {
    double end = 0;
    // The last event need not finish last: a move at t 1 with "over" 3 ends at 4, after a key at t
    // 2.
    for (const ScriptEvent& e : events_) end = std::max(end, e.time + e.over);
    return end;
}

Vec2 InputScript::Finger::glideAt(double time) const {
    // Within the tolerance of the end the target is returned exactly, without rounding from the
    // blend. The duration test also guards the division below.
    if (duration <= 0 || time >= start + duration - kTimeEpsilon) return to;
    // Gliding from x 540 to 700, starting at 1.1 for 0.2 seconds, time 1.2 gives k 0.5 and x 620.
    const float k = static_cast<float>(std::clamp((time - start) / duration, 0.0, 1.0));
    return from + (to - from) * k;
}

Vec2 InputScript::canvasPoint(const ScriptEvent& e, const Input& input) const {
    // An empty name means x and y were given, as text() refuses an empty "on". At a scale of 0.5,
    // screen x 270 becomes canvas x 540; a located element is in canvas pixels already.
    if (e.name.empty()) return screenCoordinates_ ? input.screenToCanvas(e.position) : e.position;
    if (const std::optional<Vec2> centre = input.locateElement(e.name)) return *centre;
    std::ostringstream m;
    m << source_ << ":" << e.line << ": no active UI element named \"" << e.name << "\" at t " << e.time;
    throw InputScriptError(m.str(), e.line);
}

InputScript::Finger& InputScript::finger(std::int64_t id) {
    for (Finger& f : fingers_)
        if (f.id == id) return f;
    // Adding a finger can move the others in memory, so a reference from an earlier call must not
    // be kept across this one.
    fingers_.push_back({});
    fingers_.back().id = id;
    return fingers_.back();
}

void InputScript::poll(Input& input, double sceneTime) {
    // One long frame can make several events due; all are fed in this call, in script order.
    while (next_ < events_.size() && events_[next_].time <= sceneTime + kTimeEpsilon) {
        const ScriptEvent& e = events_[next_++];
        if (e.kind == ScriptEvent::Kind::Key) {
            input.pressKey(e.name);
            continue;
        }
        if (e.kind == ScriptEvent::Kind::Click) {
            input.clickNamed(e.name);
            continue;
        }
        Finger& f = finger(e.finger);
        if (f.gliding) {
            // A new event for a gliding finger cuts the glide where it is at that time.
            f.position = f.glideAt(e.time);
            f.gliding = false;
            // A move supplies its own position, now or through the glide loop below. The other
            // kinds need this one first, so that an "up" without a place lifts the finger where
            // the glide had got to.
            if (e.kind != ScriptEvent::Kind::Move) input.moveFinger(f.id, f.position);
        }
        switch (e.kind) {
            case ScriptEvent::Kind::Down:
                f.position = canvasPoint(e, input);
                input.pressFinger(f.id, f.position);
                break;
            case ScriptEvent::Kind::Move:
                if (e.over > 0) {
                    f.gliding = true;
                    // The glide starts from the finger's last known place and at the event's time,
                    // not the frame's, so a late frame joins it partway. The target is looked up
                    // once and does not follow an element that moves later.
                    f.from = f.position;
                    f.to = canvasPoint(e, input);
                    f.start = e.time;
                    f.duration = e.over;
                } else {
                    f.position = canvasPoint(e, input);
                    input.moveFinger(f.id, f.position);
                }
                break;
            case ScriptEvent::Kind::Up:
                if (e.hasPosition) {
                    f.position = canvasPoint(e, input);
                    input.releaseFinger(f.id, f.position);
                } else {
                    input.releaseFinger(f.id);
                }
                break;
            case ScriptEvent::Kind::Cancel:
                input.cancelFinger(f.id);
                break;
            default:
                break;
        }
    }
    // Runs after the events, so a glide begun in this call already moves in this frame.
    for (Finger& f : fingers_) {
        if (!f.gliding) continue;
        f.position = f.glideAt(sceneTime);
        input.moveFinger(f.id, f.position);
        // Uses the same end test as glideAt, so the exact target has been fed before the glide is
        // switched off.
        if (sceneTime >= f.start + f.duration - kTimeEpsilon) f.gliding = false;
    }
}

void registerInputScriptFiles(ComponentTypes& types) {
    types.addAssetKind({"input script", "", {".jsonl"}, [](const AssetFile& file, std::vector<std::string>& errors) {
                            try {
                                // The parsed script is thrown away; only the error matters. parse
                                // stops at the first broken line, so a file adds at most one
                                // message here.
                                InputScript::load(file.path);
                            } catch (const InputScriptError& e) {
                                errors.push_back(e.what());
                            }
                        }});
}

}  // namespace railhop
