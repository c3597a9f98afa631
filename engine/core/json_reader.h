#pragma once
// Parsing the JSON documents the program reads. One linear pass that keeps key order, with
// limits checked before the document grows past them: nesting depth (a parser, a copy or a
// walk of a deeper document could run out of stack), keys repeated in one object (JSON
// parsers silently merge them), and numbers too large for a double.
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/core/codec.h"

namespace hs {

// The deepest nesting of objects and lists (counted together) a document may have. The
// shipped levels go 14 deep; a scene's object tree has room for about 30 levels of children.
inline constexpr int kMaxJsonDepth = 64;

class JsonReadError : public std::runtime_error {
  public:
    enum class Kind {
        Syntax,     // not JSON at all; detail carries line and column
        Number,     // a number too large to hold
        Duplicate,  // a key written twice in one object
        TooDeep,    // nesting past the limit
    };
    JsonReadError(Kind kind, std::string pointer, std::string detail);
    Kind kind() const { return kind_; }
    // JSON pointer of the offending value or key (empty for syntax errors).
    const std::string& pointer() const { return pointer_; }
    // The problem without the pointer, e.g. "parse error at line 3, column 5: syntax error ...".
    const std::string& detail() const { return detail_; }

  private:
    Kind kind_;
    std::string pointer_;
    std::string detail_;
};

struct JsonReadOptions {
    bool comments = false;  // allow // and /* */ comments
    int maxDepth = kMaxJsonDepth;
};

// Parses a whole document. Throws JsonReadError.
Json ReadJson(std::string_view text, const JsonReadOptions& options = {});

// `base` + "/" + `token`, escaped as JSON pointers require ("~" -> "~0", "/" -> "~1").
std::string JsonPointerAppend(const std::string& base, std::string_view token);

}  // namespace hs
