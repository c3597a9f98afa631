/*
 * Paints the gathered UI layout into a Dear ImGui draw list, using window pixels throughout.
 * LoadFonts picks a small and a large font, and Draw then walks the layout's items in order, so
 * later items land on top of earlier ones. Input state affects the look alone: a held button is
 * darkened and a dragged joystick moves to where the drag has its base. Text goes through one
 * routine that runs twice, first to count wrapped lines and then to draw them centred.
 */
#include "desktop/ui_overlay.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "desktop/player_input.h"
#include "desktop/ui_layout.h"
#include "engine/core/game_object.h"
#include "engine/ui/ui.h"

namespace hs::desktop {

namespace {

// The two sizes the font is loaded at; text of other sizes is scaled from one of them by FontFor's
// choice.
constexpr float kSmallFontPixels = 24, kLargeFontPixels = 64;

// Tried in order; the first file that yields both sizes wins.
const char* const kFontFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/TTF/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans-Bold.ttf",
};

ImU32 ToU32(const Color& c) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a));
}

// Scales the colour channels and leaves alpha alone, so a factor below 1 darkens without making
// the shape more transparent.
ImU32 Shade(const Color& c, float factor) {
    return ToU32(Color(c.r * factor, c.g * factor, c.b * factor, c.a));
}

enum class Align { Centre, Left, Right };

// Any alignment string other than "left" or "right" is centred, including an empty or misspelt
// one.
Align AlignOf(const Text& t) {
    const std::string& a = t.alignment;
    return a == "left" ? Align::Left : a == "right" ? Align::Right : Align::Centre;
}

const char* SkipSpaces(const char* s, const char* end) {
    while (s < end && (*s == ' ' || *s == '\t')) ++s;
    return s;
}

// Draws `text` in `rect`: paragraphs split at '\n', words wrapped to the rect's width, each
// line aligned on its own, the block centred vertically. With `draw` false it only counts lines.
int Lines(ImDrawList* draw, const ImFont* font, float pixels, const ScreenRect& rect,
          const char* begin, const char* end, ImU32 colour, Align align, float top) {
    // CalcWordWrapPositionA takes a scale relative to the font's loaded size, whereas
    // CalcTextSizeA and AddText take pixels.
    const float scale = pixels / font->FontSize;
    // At least one font size wide, so a very narrow or zero-width rect still gives the wrapper
    // some room.
    const float wrap = std::max(rect.width(), pixels);
    int lines = 0;
    const char* s = begin;
    while (true) {
        const char* paragraphEnd =
            static_cast<const char*>(std::memchr(s, '\n', static_cast<size_t>(end - s)));
        if (!paragraphEnd) paragraphEnd = end;
        const char* p = s;
        // The body runs at least once, so an empty paragraph still takes up a line: "a\n\nb"
        // counts as three lines, and "a\n" as two.
        do {
            const char* stop = font->CalcWordWrapPositionA(scale, p, paragraphEnd, wrap);
            if (stop <= p) stop = std::min(paragraphEnd, p + 1);  // always move on
            // Trailing blanks are left out of the measured width, or right-aligned and centred
            // lines would sit too far left.
            const char* lineEnd = stop;
            while (lineEnd > p && (lineEnd[-1] == ' ' || lineEnd[-1] == '\t')) --lineEnd;
            if (draw) {
                const float width = font->CalcTextSizeA(pixels, FLT_MAX, 0, p, lineEnd).x;
                const float x = align == Align::Left    ? rect.x0
                                : align == Align::Right ? rect.x1 - width
                                                        : rect.x0 + (rect.width() - width) * 0.5f;
                // Rounded to whole pixels to keep glyphs sharp. Lines are spaced by exactly the
                // font size, which DrawText relies on for its block height.
                draw->AddText(font, pixels, ImVec2(std::round(x), std::round(top + lines * pixels)),
                              colour, p, lineEnd);
            }
            ++lines;
            // Blanks at a wrap point are dropped, so the next line starts with a word.
            p = SkipSpaces(stop, paragraphEnd);
        } while (p < paragraphEnd);
        if (paragraphEnd >= end) break;
        s = paragraphEnd + 1;
    }
    return lines;
}

void DrawText(ImDrawList& draw, const ImFont* font, float pixels, const ScreenRect& rect,
              const std::string& text, const Color& colour, Align align) {
    // Written as a negated comparison so that a NaN size is rejected along with sizes below one
    // pixel.
    if (text.empty() || !(pixels >= 1) || colour.a <= 0) return;
    const char* begin = text.data();
    const char* end = begin + text.size();
    // The counting and drawing passes must get the same font, size and rect, or the wrapping and
    // so the centring would differ. Three lines of 20 pixels around a centre at y = 100 give a top
    // of 70, with lines at 70, 90 and 110.
    const int lines = Lines(nullptr, font, pixels, rect, begin, end, 0, align, 0);
    const float top = rect.centre().y - lines * pixels * 0.5f;
    Lines(&draw, font, pixels, rect, begin, end, ToU32(colour), align, top);
}

// Draws the image as a flat coloured shape, cut down by its fill amount. The fill method matters
// only for a partial fill, and any name other than "horizontal" or "vertical" is drawn as radial.
void DrawImage(ImDrawList& draw, const Image& image, const ScreenRect& r, float shade) {
    const float fill = image.drawnFill();
    if (fill <= 0 || image.color.a <= 0) return;
    const ImU32 colour = Shade(image.color, shade);
    const std::string& method = image.fillMethod;
    if (fill >= 1) {
        draw.AddRectFilled(ImVec2(r.x0, r.y0), ImVec2(r.x1, r.y1), colour);
    } else if (method == "horizontal") {
        draw.AddRectFilled(ImVec2(r.x0, r.y0), ImVec2(r.x0 + r.width() * fill, r.y1), colour);
    } else if (method == "vertical") {
        // Window y grows downward, so the fill rises from the bottom edge: a quarter of a box from
        // y = 100 to 300 covers 250 to 300.
        draw.AddRectFilled(ImVec2(r.x0, r.y1 - r.height() * fill), ImVec2(r.x1, r.y1), colour);
    } else {
        // Radial: clockwise from the top, cut to the image's box. The fan starts at the
        // centre, so it fills correctly past half a turn too.
        const Vector2 c = r.centre();
        // Half the diagonal, so the arc reaches the corners: a 60 x 80 box needs a radius of 50.
        // What sticks out past the sides is clipped.
        const float radius = 0.5f * std::sqrt(r.width() * r.width() + r.height() * r.height());
        // Angle zero points right and, with y down, angles grow clockwise, so minus a quarter turn
        // is straight up. A fill of 0.25 sweeps from there to the right.
        const float start = -0.5f * static_cast<float>(M_PI);
        // The last argument intersects this box with the clip rect already in force; the pop below
        // must stay paired with it.
        draw.PushClipRect(ImVec2(r.x0, r.y0), ImVec2(r.x1, r.y1), true);
        draw.PathLineTo(ImVec2(c.x, c.y));
        draw.PathArcTo(ImVec2(c.x, c.y), radius, start,
                       start + 2 * static_cast<float>(M_PI) * fill);
        draw.PathFillConvex(colour);
        draw.PopClipRect();
    }
}

// A disabled image counts as no image, so its button gets the plain drawn face instead.
const Image* ImageOn(const UIElement& e) {
    const Image* image = e.GetComponent<Image>();
    return image && image->isActiveAndEnabled() ? image : nullptr;
}

}  // namespace

// Needs a current ImGui context, since the fonts go into its atlas, which owns them.
void UiOverlay::LoadFonts() {
    ImGuiIO& io = ImGui::GetIO();
    for (const char* file : kFontFiles) {
        std::error_code ec;
        // The error_code overload reports a failed lookup as false instead of throwing, so an
        // unreadable path just moves on to the next file.
        if (!std::filesystem::exists(file, ec)) continue;
        small_ = io.Fonts->AddFontFromFileTTF(file, kSmallFontPixels);
        large_ = io.Fonts->AddFontFromFileTTF(file, kLargeFontPixels);
        if (small_ && large_) return;
    }
    // With no usable font file, ImGui's built-in font serves both sizes, so FontFor still has
    // something to return.
    small_ = large_ = io.Fonts->AddFontDefault();
}

// The switch comes at 24 * 1.25 = 30 pixels: sizes up to 30 enlarge the small font slightly, and
// anything above shrinks or enlarges the large one.
ImFont* UiOverlay::FontFor(float pixels) const {
    return pixels > kSmallFontPixels * 1.25f ? large_ : small_;
}

void UiOverlay::Draw(const UiLayout& layout, const PlayerInput& input, ImDrawList& draw) const {
    if (!small_) return;
    const Color buttonColour(0.93f, 0.33f, 0.58f, 1), greyedColour(0.55f, 0.55f, 0.58f, 1);
    for (const UiItem& item : layout.items()) {
        const ScreenRect& r = item.rect;
        switch (item.kind) {
            case UiItem::Kind::Text: {
                // The static casts in this switch rely on UiLayout having set kind from the
                // element's real type. A fire button has a null element, so its case must not
                // touch it.
                const auto& text = static_cast<const Text&>(*item.element);
                // Font sizes are in reference pixels: size 40 at a scale of 0.5 is drawn at 20
                // window pixels.
                const float pixels = static_cast<float>(text.fontSize) * item.scale;
                DrawText(draw, FontFor(pixels), pixels, r, text.text, text.color, AlignOf(text));
                break;
            }
            case UiItem::Kind::Image: {
                const auto& image = static_cast<const Image&>(*item.element);
                // An image sharing an object with a button is that button's face, so it has to
                // show the press; the Button case leaves its own box out then.
                const Button* button = image.GetComponent<Button>();
                const bool held = button && button == input.heldButton();
                DrawImage(draw, image, r, held ? 0.8f : 1.0f);
                break;
            }
            case UiItem::Kind::Button: {
                const auto& button = static_cast<const Button&>(*item.element);
                const bool held = &button == input.heldButton();
                if (!ImageOn(button)) {  // an image on the same object is the button's face
                    const Color face = button.interactable ? buttonColour : greyedColour;
                    const float rounding = std::min(r.width(), r.height()) * 0.25f;
                    draw.AddRectFilled(ImVec2(r.x0, r.y0), ImVec2(r.x1, r.y1),
                                       Shade(face, held ? 0.8f : 1.0f), rounding);
                    draw.AddRect(ImVec2(r.x0, r.y0), ImVec2(r.x1, r.y1), Shade(face, 0.7f),
                                 rounding, 0, std::max(1.0f, 6 * item.scale));
                }
                // Half the button's height, smaller when a long label would not fit.
                float pixels = r.height() * 0.5f;
                const ImFont* font = FontFor(pixels);
                const float width = font->CalcTextSizeA(pixels, FLT_MAX, 0, button.label.c_str()).x;
                // Text width grows in step with its size, so one division finds the fit. In a 200
                // x 100 button the label starts at 50 pixels; if it measures 340 wide against the
                // 170 allowed, it drops to 25. The font is then chosen again for the new size.
                if (width > r.width() * 0.85f && width > 0) pixels *= r.width() * 0.85f / width;
                DrawText(draw, FontFor(pixels), pixels, r, button.label, Colors::white,
                         Align::Centre);
                break;
            }
            case UiItem::Kind::FireButton: {
                // A round red button, darker while held, with its label.
                const Vector2 c = r.centre();
                const float radius = std::min(r.width(), r.height()) * 0.5f;
                const Color red(0.86f, 0.18f, 0.16f, 0.85f);
                const float shade = input.fireButtonHeld() ? 0.7f : 1.0f;
                draw.AddCircleFilled(ImVec2(c.x, c.y), radius, Shade(red, shade));
                draw.AddCircle(ImVec2(c.x, c.y), radius, IM_COL32(255, 255, 255, 200), 0,
                               std::max(1.5f, 8 * item.scale));
                const float pixels = radius * 0.55f;
                DrawText(draw, FontFor(pixels), pixels, r, UiLayout::kFireButtonLabel,
                         Colors::white, Align::Centre);
                break;
            }
            case UiItem::Kind::Joystick: {
                const auto& joystick = static_cast<const hs::Joystick&>(*item.element);
                const float radius = std::min(r.width(), r.height()) * 0.5f;
                // While a drag is on, the stick is drawn around the drag's base instead of its
                // place in the layout.
                const Vector2 base = input.dragging() ? input.dragBase() : r.centre();
                const Vector2 d = joystick.Direction();
                // The direction's y points up and window y points down, hence the sign change.
                // With a radius of 100 and a handleRange of 1, a direction of (0, 1) puts the knob
                // 100 pixels above the base.
                const Vector2 knob = base + Vector2(d.x, -d.y) * radius * joystick.handleRange;
                draw.AddCircleFilled(ImVec2(base.x, base.y), radius, IM_COL32(255, 255, 255, 45));
                draw.AddCircle(ImVec2(base.x, base.y), radius, IM_COL32(255, 255, 255, 140), 0,
                               std::max(1.5f, 8 * item.scale));
                draw.AddCircleFilled(ImVec2(knob.x, knob.y), radius * 0.42f,
                                     IM_COL32(255, 255, 255, 200));
                break;
            }
        }
    }
}

}  // namespace hs::desktop
