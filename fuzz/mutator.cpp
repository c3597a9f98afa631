/*
 * Turns one corpus entry into an odd or broken variant for the file readers. Mutate picks the
 * route: MutateTree parses the text, changes one node and dumps it again, while MutateBytes edits
 * the raw text, after a tree edit or instead of one. Both take values from HostileValue. LearnKeys
 * feeds MutateTree's key edits, which fall back to swapping in a value while no key is known. Each
 * call of Below here passes at least 1, and the emptiness checks before the draws keep it so.
 */
#include "fuzz/mutator.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

namespace hs::fuzz {

namespace {

using Json = nlohmann::ordered_json;

// Values that have broken readers before, or sit on the edge of a field's range.
const char* const kHostileNumbers[] = {"1e39",
                                       "-1e39",
                                       "1e308",
                                       "-1e308",
                                       "1e400",
                                       "3.4028235e38",
                                       "3.5e38",
                                       "1e-46",
                                       "-0",
                                       "2147483648",
                                       "-2147483649",
                                       "4294967296",
                                       "9223372036854775807",
                                       "-9223372036854775808",
                                       "18446744073709551615",
                                       "18446744073709551616",
                                       "1e15",
                                       "1e9",
                                       "100000",
                                       "0.0",
                                       "-1",
                                       "31",
                                       "32",
                                       "65535",
                                       "1e5",
                                       "3e38"};
const char* const kHostileStrings[] = {"\"\"",
                                       "\"\\u0000\"",
                                       "\"\\u001b[31mred\"",
                                       "\"a\\nb\"",
                                       "\"../../etc/passwd\"",
                                       "\"/etc/passwd\"",
                                       "\"~0~1/\"",
                                       "\"Canvas/StartButton\"",
                                       "\"shooter/Bullet\"",
                                       "\"fuzz/Case\"",
                                       "\"race/HeelsChunk\"",
                                       "\"\\ud800\"",
                                       "\"\\u00ff\""};
const char* const kTokens[] = {"{",     "}", "[", "]", ",", ":",  "\"", "\\", "null", "true",
                               "false", "0", "-", "e", ".", "/*", "*/", "//", "\n",   "\x00"};

}  // namespace

// Parsing comes before any key is stored, so text that does not parse leaves keys_ as it was. The
// walk uses its own stack, not recursion, so deep documents do not use up the call stack.
void Mutator::LearnKeys(const std::string& text) {
    // Rebuilt from keys_ on each call, so a key shared by several seeds is stored once and is not
    // drawn more often than others.
    std::set<std::string> known(keys_.begin(), keys_.end());
    try {
        Json doc = Json::parse(text, nullptr, true, /*ignore_comments=*/true);
        std::vector<const Json*> stack{&doc};
        while (!stack.empty()) {
            const Json* j = stack.back();
            stack.pop_back();
            if (j->is_object())
                for (auto& [k, v] : j->items()) {
                    if (known.insert(k).second) keys_.push_back(k);
                    stack.push_back(&v);
                }
            else if (j->is_array())
                for (const Json& v : *j) stack.push_back(&v);
        }
    } catch (const Json::exception&) {
    }
}

// Returns JSON source text, not a parsed value, so it can hold numbers that a double cannot.
std::string Mutator::HostileValue() {
    switch (Below(8)) {
        case 0:
        case 1:
            return kHostileNumbers[Below(std::size(kHostileNumbers))];
        case 2:
            return kHostileStrings[Below(std::size(kHostileStrings))];
        case 3: {  // nested lists or objects, sometimes past the documented depth
            // The inner draw picks the scale, the outer one the depth: 1 to 80 or 1 to 3000. Depth
            // 2 gives [[0]] or {"a":{"a":0}}.
            const size_t depth = 1 + Below(Below(2) ? 80 : 3000);
            const bool lists = Below(2);
            std::string s;
            for (size_t i = 0; i < depth; ++i) s += lists ? "[" : "{\"a\":";
            s += "0";
            for (size_t i = 0; i < depth; ++i) s += lists ? "]" : "}";
            return s;
        }
        case 4: {  // a long list
            std::string s = "[";
            // A nonzero inner draw keeps the list under 50 items; a zero allows up to 19999. With
            // n = 3 the result is [0,0,0], with n = 0 it is [].
            const size_t n = Below(Below(4) ? 50 : 20000);
            for (size_t i = 0; i < n; ++i) s += i ? ",0" : "0";
            return s + "]";
        }
        case 5:
            return Below(2) ? "{}" : "[]";
        case 6:
            return Below(2) ? "null" : "true";
        default:  // a long string
            return "\"" + std::string(Below(Below(4) ? 64 : 100000), 'x') + "\"";
    }
}

std::string Mutator::Token() {
    return kTokens[Below(std::size(kTokens))];
}

// Applies one to four edits, each to the result of the one before. The result need not be valid
// JSON.
std::string Mutator::MutateBytes(std::string t, const std::string& other) {
    const int edits = 1 + static_cast<int>(Below(4));
    for (int e = 0; e < edits; ++e) {
        // May equal t.size(), which insert and erase accept as the end of the text, so edits can
        // also append.
        const size_t at = Below(t.size() + 1);
        switch (Below(7)) {
            case 0:  // one byte changed
                if (!t.empty()) t[Below(t.size())] = static_cast<char>(Below(256));
                break;
            case 1:  // a span cut out
                if (!t.empty())
                    t.erase(at, Below(std::min<size_t>(t.size() - std::min(at, t.size()), 64) + 1));
                break;
            case 2: {  // a span repeated
                if (t.empty()) break;
                const size_t from = Below(t.size());
                // Limited to what is left after `from`: with 10 bytes and from = 8 the length is 0
                // to 2.
                const size_t len = Below(std::min<size_t>(t.size() - from, 256) + 1);
                std::string span = t.substr(from, len);
                const size_t times = 1 + Below(Below(8) ? 3 : 200);
                std::string copies;
                for (size_t i = 0; i < times; ++i) copies += span;
                t.insert(at, copies);
                break;
            }
            case 3:
                t.insert(at, Token());
                break;
            case 4:
                t.insert(at, HostileValue());
                break;
            case 5:  // a span of another entry spliced in
                if (!other.empty()) {
                    const size_t from = Below(other.size());
                    t.insert(at, other.substr(
                                     from, Below(std::min<size_t>(other.size() - from, 512) + 1)));
                }
                break;
            default:  // cut short
                // A cut at 0 empties the text, which is why the other cases check for an empty t
                // before drawing a position inside it.
                t.resize(at);
                break;
        }
    }
    return t;
}

// Returns false with `text` untouched when it does not parse, so the caller can still edit its
// bytes. On success `text` becomes a compact dump, without the comments and spacing it had.
bool Mutator::MutateTree(std::string& text, const std::string& other) {
    Json doc;
    try {
        doc = Json::parse(text, nullptr, true, /*ignore_comments=*/true);
    } catch (const Json::exception&) {
        return false;
    }
    // Every node with its parent, so one can be replaced.
    std::vector<Json*> nodes;
    std::vector<Json*> stack{&doc};
    // The cap bounds the work on huge documents. The root goes in first, so `nodes` is never
    // empty, and the pointers hold because doc is not changed until one node has been picked.
    while (!stack.empty() && nodes.size() < 100000) {
        Json* j = stack.back();
        stack.pop_back();
        nodes.push_back(j);
        if (j->is_object())
            for (auto& [k, v] : j->items()) stack.push_back(&v);
        else if (j->is_array())
            for (Json& v : *j) stack.push_back(&v);
    }
    Json* node = nodes[Below(nodes.size())];
    // Placeholders become the hostile text after dumping, so values no JSON library would
    // build (numbers past a double, raw nesting) still reach the reader.
    std::vector<std::string> raw;
    auto placeholder = [&](std::string value) {
        raw.push_back(std::move(value));
        // The index in the mark is the value's place in `raw`. With 1e400 as the first value, the
        // dump holds "@@HS_FUZZ_0@@", and the later replacement takes the quotes away too, leaving
        // a bare 1e400.
        return Json("@@HS_FUZZ_" + std::to_string(raw.size() - 1) + "@@");
    };
    switch (Below(6)) {
        case 0:
        case 1:
            *node = placeholder(HostileValue());
            break;
        case 2:  // a key renamed, or one of the known keys added
            if (node->is_object() && !keys_.empty()) {
                const std::string key = keys_[Below(keys_.size())];
                if (!node->empty() && Below(2)) {
                    auto it = node->begin();
                    std::advance(it, static_cast<long>(Below(node->size())));
                    // Copied out before the erase destroys the entry. If the new key is already in
                    // the object, the assignment overwrites that key's value.
                    Json v = *it;
                    node->erase(it.key());
                    (*node)[key] = std::move(v);
                } else {
                    (*node)[key] = placeholder(HostileValue());
                }
            } else {
                *node = placeholder(HostileValue());
            }
            break;
        case 3:  // a list element repeated, up to tens of thousands of siblings
            if (node->is_array() && !node->empty()) {
                // A copy, since push_back may reallocate the array and leave a reference into it
                // dangling.
                const Json copy = (*node)[Below(node->size())];
                // Up to tens of thousands of copies, a few megabytes in all.
                const size_t size =
                    copy.dump(-1, ' ', false, Json::error_handler_t::replace).size();
                // Caps the growth at about 4 MiB, counting one comma per copy: an element of
                // 102400 bytes allows 4194304 / 102401 = 40 copies. An element larger than the cap
                // divides to 0, which max raises to 1.
                const size_t most = std::max<size_t>(1, (size_t{4} << 20) / (size + 1));
                const size_t times = 1 + Below(std::min<size_t>(Below(8) ? 4 : 50000, most));
                for (size_t i = 0; i < times; ++i) node->push_back(copy);
            } else if (node->is_object() && !node->empty()) {
                // An object loses its first entry instead; scalars and empty containers stay as
                // they are.
                node->erase(node->begin().key());
            }
            break;
        case 4: {  // a subtree of another entry put here
            try {
                Json o = Json::parse(other, nullptr, true, true);
                std::vector<Json*> theirs{&o};
                // Expands random nodes rather than walking the whole tree, so the cost stays
                // bounded. A node can be expanded twice and its children listed twice, which only
                // makes them likelier picks.
                for (size_t i = 0; i < 200 && !theirs.empty(); ++i) {
                    Json* j = theirs[Below(theirs.size())];
                    if (j->is_object())
                        for (auto& [k, v] : j->items()) theirs.push_back(&v);
                    else if (j->is_array())
                        for (Json& v : *j) theirs.push_back(&v);
                }
                *node = *theirs[Below(theirs.size())];
            } catch (const Json::exception&) {
                *node = placeholder(HostileValue());
            }
            break;
        }
        default:  // the node wrapped in itself
            *node = Json::array({*node});
            break;
    }
    std::string out = doc.dump(-1, ' ', false, Json::error_handler_t::replace);
    for (size_t i = 0; i < raw.size(); ++i) {
        const std::string mark = "\"@@HS_FUZZ_" + std::to_string(i) + "@@\"";
        if (size_t at = out.find(mark); at != std::string::npos)
            out.replace(at, mark.size(), raw[i]);
    }
    // A key written twice (JSON libraries merge them; the readers must refuse them).
    if (Below(8) == 0) {
        // The compact dump puts the colon right after the key's closing quote, so this finds the
        // first key. In {"a":1,"b":2} the span "a":1 is copied in before the comma, giving
        // {"a":1,"a":1,"b":2}.
        if (size_t at = out.find("\":"); at != std::string::npos) {
            size_t start = out.rfind('"', at - 1);
            size_t end = out.find_first_of(",}", at);
            if (start != std::string::npos && end != std::string::npos)
                out.insert(end, "," + out.substr(start, end - start));
        }
    }
    text = std::move(out);
    return true;
}

std::string Mutator::Mutate(const std::string& text, const std::string& other) {
    std::string t = text;
    // Text that fails to parse falls through to the byte edits unchanged, so a corpus entry that
    // is already broken still yields a mutant.
    if (Below(3) != 0 && MutateTree(t, other)) {
        if (Below(4) == 0) return MutateBytes(std::move(t), other);
        return t;
    }
    return MutateBytes(std::move(t), other);
}

}  // namespace hs::fuzz
