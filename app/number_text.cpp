#include "app/number_text.h"

#include <charconv>

namespace hs {

void AppendNumber(std::string& out, float v) {
    if (v == 0) v = 0;  // -0 reads as 0 on a label
    // Fixed notation of the largest float needs 39 digits; the sign and the point fit as well.
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (ec == std::errc()) out.append(buf, end);
}

std::string NumberText(float v) {
    std::string s;
    AppendNumber(s, v);
    return s;
}

}  // namespace hs
