#include "engine/core/json_reader.h"

#include <unordered_set>
#include <utility>
#include <vector>

namespace hs {

namespace {

using ObjectEntries = std::vector<std::pair<const std::string, Json>>;

// Builds the document from the parser's events. The library's own builder looks every key up
// in the ordered object it grows (quadratic in the keys of one object) and, given a callback,
// rescans the enclosing list after each element; here each value is appended once, and each
// open object keeps a hash set of its keys for the duplicate check.
class Builder {
  public:
    explicit Builder(int maxDepth) : maxDepth_(maxDepth) {}

    Json Take() { return std::move(root_); }

    bool null() { return Put(Json(nullptr)); }
    bool boolean(bool v) { return Put(Json(v)); }
    bool number_integer(Json::number_integer_t v) { return Put(Json(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return Put(Json(v)); }
    bool number_float(Json::number_float_t v, const Json::string_t&) { return Put(Json(v)); }
    bool string(Json::string_t& v) { return Put(Json(std::move(v))); }
    bool binary(Json::binary_t& v) { return Put(Json::binary(std::move(v))); }

    bool start_object(std::size_t) { return Open(false); }
    bool start_array(std::size_t) { return Open(true); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }

    bool key(Json::string_t& k) {
        Level& level = levels_.back();
        level.key = k;
        if (!level.keys.insert(k).second)
            throw JsonReadError(
                JsonReadError::Kind::Duplicate, Pointer(),
                "duplicate key \"" + k + "\" (each key may appear once per object)");
        return true;
    }

    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& e) {
        std::string what = e.what();
        // Drop the library's "[json.exception.parse_error.101] " tag.
        if (size_t close = what.find("] ");
            what.rfind("[json.exception", 0) == 0 && close != std::string::npos)
            what = what.substr(close + 2);
        // 406: a number too large for a double; the parser stops at it, so the levels say where.
        if (e.id == 406) throw JsonReadError(JsonReadError::Kind::Number, Pointer(), what);
        throw JsonReadError(JsonReadError::Kind::Syntax, {}, what);
    }

  private:
    struct Level {
        Json* node;
        bool isArray;
        size_t count = 0;  // elements of a list completed so far
        std::string key;   // the key being read in an object
        std::unordered_set<std::string> keys;
    };

    // The pointer of the value being read now.
    std::string Pointer() const {
        std::string p;
        for (const Level& level : levels_)
            p = level.isArray ? p + "/" + std::to_string(level.count)
                              : JsonPointerAppend(p, level.key);
        return p;
    }

    // Places `v` where the parser is and returns where it went.
    Json* Place(Json v) {
        if (levels_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        Level& level = levels_.back();
        if (level.isArray) {
            auto& list = level.node->get_ref<Json::array_t&>();
            list.push_back(std::move(v));
            return &list.back();
        }
        // Appended directly: the key is known to be new.
        auto& entries = static_cast<ObjectEntries&>(level.node->get_ref<Json::object_t&>());
        entries.emplace_back(level.key, std::move(v));
        return &entries.back().second;
    }

    bool Put(Json v) {
        Place(std::move(v));
        if (!levels_.empty() && levels_.back().isArray) levels_.back().count++;
        return true;
    }

    bool Open(bool isArray) {
        // Checked before the level exists, so nothing deeper is ever built.
        if (static_cast<int>(levels_.size()) >= maxDepth_)
            throw JsonReadError(JsonReadError::Kind::TooDeep, Pointer(),
                                "nested more than " + std::to_string(maxDepth_) +
                                    " levels deep (objects and lists together)");
        // The new container is the last element of its parent until it closes, so the
        // pointer to it stays valid.
        Json* node = Place(isArray ? Json::array() : Json::object());
        levels_.push_back(Level{node, isArray, 0, {}, {}});
        return true;
    }

    bool Close() {
        levels_.pop_back();
        if (!levels_.empty() && levels_.back().isArray) levels_.back().count++;
        return true;
    }

    int maxDepth_;
    Json root_;
    std::vector<Level> levels_;
};

}  // namespace

JsonReadError::JsonReadError(Kind kind, std::string pointer, std::string detail)
    : std::runtime_error(pointer.empty() ? detail : pointer + ": " + detail),
      kind_(kind),
      pointer_(std::move(pointer)),
      detail_(std::move(detail)) {}

Json ReadJson(std::string_view text, const JsonReadOptions& options) {
    Builder builder(options.maxDepth);
    Json::sax_parse(text.data(), text.data() + text.size(), &builder, Json::input_format_t::json,
                    /*strict=*/true, options.comments);
    return builder.Take();
}

std::string JsonPointerAppend(const std::string& base, std::string_view token) {
    std::string out = base + "/";
    for (char c : token) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

}  // namespace hs
