#include "platform/textio/json_text.h"

#include <algorithm>

namespace railhop {

namespace {

using Json = nlohmann::json;

// Builds the value as the parser reads it. The library's own callback parser is what
// made duplicate-key checks quadratic; building the tree here keeps the parse linear.
class TreeBuilder final : public nlohmann::json_sax<Json> {
public:
    TreeBuilder(std::string_view text, Json& root, std::size_t maxDepth) : text_(text), root_(root), maxDepth_(maxDepth) {}

    bool null() override { return put(nullptr); }
    bool boolean(bool v) override { return put(v); }
    bool number_integer(number_integer_t v) override { return put(v); }
    bool number_unsigned(number_unsigned_t v) override { return put(v); }
    bool number_float(number_float_t v, const string_t&) override { return put(v); }
    bool string(string_t& v) override { return put(std::move(v)); }
    bool binary(binary_t& v) override { return put(Json::binary(std::move(v))); }

    bool start_object(std::size_t) override { return open(Json::object()); }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool key(string_t& k) override {
        auto& members = stack_.back().value->get_ref<Json::object_t&>();
        auto [it, inserted] = members.try_emplace(std::move(k));
        if (!inserted) noteDuplicate(it->first);
        stack_.back().key = &it->first;
        slot_ = &it->second;
        return true;
    }

    bool parse_error(std::size_t position, const std::string& lastToken, const nlohmann::detail::exception& e) override {
        // The parser's position is one past the byte it stopped at, or past the number it read.
        errorOffset_ = position == 0 ? 0 : position - 1;
        if (e.id == kNumberOverflow) {
            // Point at the number itself: where it starts.
            const std::size_t start = text_.rfind(lastToken, position);
            if (start != std::string_view::npos) errorOffset_ = start;
        }
        error_ = e.what();
        return false;
    }

    bool tooDeep() const { return tooDeep_; }
    std::size_t errorOffset() const { return errorOffset_; }
    const std::string& error() const { return error_; }
    std::vector<std::string>& duplicates() { return duplicates_; }

private:
    struct Level {
        Json* value = nullptr;
        const std::string* key = nullptr;  // the member being read, in an object
    };

    // The slot for the next value: the new root, a new list element, or the member just keyed.
    // Pointers into lists stay valid: a list only grows while it is the innermost open value.
    template <class V>
    Json* place(V&& v) {
        if (stack_.empty()) {
            root_ = Json(std::forward<V>(v));
            return &root_;
        }
        Json& top = *stack_.back().value;
        if (top.is_array()) {
            auto& elements = top.get_ref<Json::array_t&>();
            elements.emplace_back(std::forward<V>(v));
            return &elements.back();
        }
        *slot_ = Json(std::forward<V>(v));
        return slot_;
    }
    template <class V>
    bool put(V&& v) {
        place(std::forward<V>(v));
        return true;
    }
    bool open(Json empty) {
        if (stack_.size() >= maxDepth_) {
            tooDeep_ = true;
            return false;
        }
        stack_.push_back({place(std::move(empty)), nullptr});
        return true;
    }
    bool close() {
        stack_.pop_back();
        return true;
    }

    void noteDuplicate(const std::string& key) {
        std::string where;
        for (std::size_t i = 0; i + 1 < stack_.size(); ++i) {
            const Level& level = stack_[i];
            if (level.value->is_array()) {
                where += '[' + std::to_string(level.value->size() - 1) + ']';
            } else if (level.key) {
                if (!where.empty()) where += '.';
                where += *level.key;
            }
        }
        duplicates_.push_back("the key \"" + key + "\" appears twice in one object" +
                              (where.empty() ? std::string(" (at the top level)") : " (at " + where + ")"));
    }

    static constexpr int kNumberOverflow = 406;  // the library's id for a number beyond a double
    std::string_view text_;
    Json& root_;
    std::size_t maxDepth_;
    std::vector<Level> stack_;
    Json* slot_ = nullptr;
    bool tooDeep_ = false;
    std::size_t errorOffset_ = 0;
    std::string error_;
    std::vector<std::string> duplicates_;
};

// The library's message without its "[json.exception...] " tag and its own position.
std::string reasonOf(std::string message) {
    if (message.compare(0, 16, "[json.exception.") == 0)
        if (const std::size_t close = message.find("] "); close != std::string::npos) message.erase(0, close + 2);
    if (message.compare(0, 11, "parse error") == 0)
        if (const std::size_t colon = message.find(": "); colon != std::string::npos) message.erase(0, colon + 2);
    return message;
}

// The byte at which nesting first goes deeper than `maxDepth` (strings skipped).
std::size_t depthExceededAt(std::string_view text, std::size_t maxDepth) {
    std::size_t depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (inString) {
            if (ch == '\\')
                ++i;
            else if (ch == '"')
                inString = false;
        } else if (ch == '"') {
            inString = true;
        } else if (ch == '[' || ch == '{') {
            if (++depth > maxDepth) return i;
        } else if ((ch == ']' || ch == '}') && depth > 0) {
            --depth;
        }
    }
    return text.size();
}

}  // namespace

std::string JsonTextResult::describeError() const {
    return "invalid JSON at line " + std::to_string(errorAt.line) + ", column " + std::to_string(errorAt.column) + ": " +
           error;
}

TextPosition positionOf(std::string_view text, std::size_t offset) {
    TextPosition at;
    const std::size_t end = std::min(offset, text.size());
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++at.line;
            at.column = 1;
        } else {
            ++at.column;
        }
    }
    return at;
}

JsonTextResult parseJsonText(std::string_view text, Json& out, std::size_t maxDepth) {
    JsonTextResult result;
    out = nullptr;
    TreeBuilder builder(text, out, maxDepth);
    bool parsed = false;
    try {
        parsed = Json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const Json::exception& e) {
        // Not expected (every parse problem comes through parse_error), but never let one escape.
        result.error = reasonOf(e.what());
        result.errorAt = positionOf(text, builder.errorOffset());
        out = nullptr;
        return result;
    }
    result.duplicateKeys = std::move(builder.duplicates());
    if (parsed) {
        result.ok = true;
        return result;
    }
    out = nullptr;
    if (builder.tooDeep()) {
        result.error = "lists and objects nest deeper than " + std::to_string(maxDepth) + " levels";
        result.errorAt = positionOf(text, depthExceededAt(text, maxDepth));
    } else {
        result.error = reasonOf(builder.error());
        result.errorAt = positionOf(text, builder.errorOffset());
    }
    return result;
}

}  // namespace railhop
