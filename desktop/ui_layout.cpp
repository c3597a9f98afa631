#include "desktop/ui_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "desktop/render/frame_view.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/ui/ui.h"
#include "shooter/fps_player.h"

namespace hs::desktop {

// The smaller ratio wins so that the whole frame fits, and the spare space is split evenly. A 1080
// x 1920 frame in a 1920 x 1080 window gets scale min(1.78, 0.5625) = 0.5625, is 607.5 pixels wide
// and starts at x = 656.25, y = 0.
CanvasFit CanvasFit::Of(Vector2 reference, int width, int height) {
    CanvasFit fit;
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // Written as !(x > 0) so that a NaN reference is refused along with zero and negative ones;
    // the result is then the default fit with scale 1.
    if (!(reference.x > 0) || !(reference.y > 0) || w <= 0 || h <= 0) return fit;
    fit.scale = std::min(w / reference.x, h / reference.y);
    fit.origin = {(w - reference.x * fit.scale) * 0.5f, (h - reference.y * fit.scale) * 0.5f};
    fit.referenceHeight = reference.y;
    return fit;
}

Vector2 CanvasFit::ToWindow(Vector2 reference) const {
    return {origin.x + reference.x * scale, origin.y + (referenceHeight - reference.y) * scale};
}

namespace {

bool KindOf(const UIElement& e, UiItem::Kind& kind) {
    if (dynamic_cast<const Button*>(&e))
        kind = UiItem::Kind::Button;
    else if (dynamic_cast<const Image*>(&e))
        kind = UiItem::Kind::Image;
    else if (dynamic_cast<const Text*>(&e))
        kind = UiItem::Kind::Text;
    else if (dynamic_cast<const hs::Joystick*>(&e))
        kind = UiItem::Kind::Joystick;
    else
        return false;
    return true;
}

// The element's centre in window pixels; false when it follows an object the main camera
// does not see (behind it or outside the view), or one that is gone.
bool PlaceCentre(const UIElement& e, const CanvasFit& fit, const Camera* camera, int width,
                 int height, Vector2& centre) {
    if (!e.follow.IsSet()) {
        centre = fit.ToWindow(e.ReferenceCentre());
        return true;
    }
    const GameObject* target = e.follow.get();
    if (!target || !camera) return false;
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    const Vector3 v = FrameView::ToViewport(*camera, target->transform().position(), aspect);
    if (!(v.z > camera->nearClipPlane) || v.x < 0 || v.x > 1 || v.y < 0 || v.y > 1) return false;
    centre = {v.x * static_cast<float>(width) + e.position.x * fit.scale,
              (1 - v.y) * static_cast<float>(height) - e.position.y * fit.scale};
    return true;
}

// The first-person soldier fires with a held button: on a touch screen that is the window's
// fire button, shown while the scene's first-person soldier lives.
bool ShowsFireButton() {
    const FPSPlayer* soldier = FPSPlayer::Instance.get();
    return soldier && soldier->isActiveAndEnabled() && !soldier->isMarkedForDestroy() &&
           !soldier->IsDead();
}

}  // namespace

UiLayout::UiLayout() {
    // Clearing keeps the capacity, so gathering up to 256 items needs no allocation.
    items_.reserve(256);
}

void UiLayout::Gather(World& world, int width, int height) {
    items_.clear();
    width_ = width;
    height_ = height;
    if (width <= 0 || height <= 0) return;
    const Camera* camera = Camera::main(world);
    if (ShowsFireButton()) {
        const CanvasFit fit =
            CanvasFit::Of({Canvas::kDefaultWidth, Canvas::kDefaultHeight}, width, height);
        const Vector2 centre = fit.ToWindow({kFireButtonX, kFireButtonY});
        const float half = kFireButtonSize * fit.scale * 0.5f;
        UiItem fire;
        fire.kind = UiItem::Kind::FireButton;
        fire.rect = {centre.x - half, centre.y - half, centre.x + half, centre.y + half};
        fire.scale = fit.scale;
        fire.sortingOrder = std::numeric_limits<int>::min();
        fire.sceneOrder = -1;
        items_.push_back(fire);
    }
    const std::vector<Component*>& all = world.components();
    for (size_t i = 0; i < all.size(); ++i) {
        Component* c = all[i];
        if (!c || c->isMarkedForDestroy() || !c->isActiveAndEnabled()) continue;
        auto* e = dynamic_cast<UIElement*>(c);
        UiItem item;
        if (!e || !KindOf(*e, item.kind)) continue;
        const Canvas* canvas = e->canvas();
        if (canvas && !canvas->isActiveAndEnabled()) continue;
        const Vector2 reference = canvas ? Vector2(canvas->referenceWidth, canvas->referenceHeight)
                                         : Vector2(Canvas::kDefaultWidth, Canvas::kDefaultHeight);
        const CanvasFit fit = CanvasFit::Of(reference, width, height);
        Vector2 centre;
        if (!PlaceCentre(*e, fit, camera, width, height, centre)) continue;
        Vector2 half = e->size * fit.scale * 0.5f;
        // Over a scene object an element grows and shrinks with its own object (a health bar's
        // punch when it fills up).
        if (e->follow.IsSet()) {
            const Vector3 s = e->transform().lossyScale();
            half *= Vector2(std::abs(s.x), std::abs(s.y));
        }
        item.element = e;
        item.rect = {centre.x - half.x, centre.y - half.y, centre.x + half.x, centre.y + half.y};
        // A panel's backdrop as big as the whole reference frame covers the whole window, not
        // just the portrait column, while what sits on it stays in the column.
        if (item.kind == UiItem::Kind::Image && !e->follow.IsSet() && e->size.x >= reference.x &&
            e->size.y >= reference.y)
            item.rect = {0, 0, static_cast<float>(width), static_cast<float>(height)};
        item.scale = fit.scale;
        item.sortingOrder = canvas ? canvas->sortingOrder : 0;
        item.sceneOrder = static_cast<int>(i);
        items_.push_back(item);
    }
    // Canvases by sorting order, elements in scene order within each: the key is unique, so
    // an unstable sort (which needs no buffer) keeps that order.
    std::sort(items_.begin(), items_.end(), [](const UiItem& a, const UiItem& b) {
        return a.sortingOrder != b.sortingOrder ? a.sortingOrder < b.sortingOrder
                                                : a.sceneOrder < b.sceneOrder;
    });
}

const UiItem* UiLayout::HitTest(Vector2 p) const {
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        if (!it->rect.Contains(p)) continue;
        if (it->kind == UiItem::Kind::Button || it->kind == UiItem::Kind::FireButton) return &*it;
        if (it->kind != UiItem::Kind::Image) continue;
        // An image over a scene object (a soldier's health bar) is part of the view: a press
        // on it steers as a press on the soldier would.
        if (it->element->follow.IsSet()) continue;
        // An image that is a button's face presses that button.
        if (const Button* button = it->element->GetComponent<Button>())
            for (const UiItem& other : items_)
                if (other.element == button) return &other;
        return &*it;
    }
    return nullptr;
}

const UiItem* UiLayout::Joystick() const {
    for (const UiItem& item : items_)
        if (item.kind == UiItem::Kind::Joystick) return &item;
    return nullptr;
}

}  // namespace hs::desktop

namespace hs::desktop {

namespace {

const char* KindName(UiItem::Kind kind) {
    switch (kind) {
        case UiItem::Kind::Text:
            return "Text";
        case UiItem::Kind::Image:
            return "Image";
        case UiItem::Kind::Button:
            return "Button";
        case UiItem::Kind::Joystick:
            return "Joystick";
        case UiItem::Kind::FireButton:
            return "FireButton";
    }
    return "";
}

double Tenths(float v) {
    // Rounded as a double, because 12.3 held in a float would widen to about 12.3000002 in the
    // JSON.
    return std::round(static_cast<double>(v) * 10) / 10;
}

}  // namespace

Json UiLayout::Describe() const {
    Json elements = Json::array();
    for (const UiItem& item : items_) {
        if (item.kind == UiItem::Kind::FireButton) {
            elements.push_back({{"path", "FireButton"},
                                {"type", "FireButton"},
                                {"rect",
                                 {Tenths(item.rect.x0), Tenths(item.rect.y0), Tenths(item.rect.x1),
                                  Tenths(item.rect.y1)}},
                                {"label", kFireButtonLabel},
                                {"follows", false}});
            continue;
        }
        Json e = {{"path", item.element->gameObject().Path()},
                  {"type", KindName(item.kind)},
                  {"rect",
                   {Tenths(item.rect.x0), Tenths(item.rect.y0), Tenths(item.rect.x1),
                    Tenths(item.rect.y1)}}};
        if (item.kind == UiItem::Kind::Text)
            e["text"] = static_cast<const Text*>(item.element)->text;
        if (item.kind == UiItem::Kind::Button)
            e["label"] = static_cast<const Button*>(item.element)->label;
        e["follows"] = item.element->follow.IsSet();
        elements.push_back(std::move(e));
    }
    return Json{{"width", width_}, {"height", height_}, {"elements", std::move(elements)}};
}

}  // namespace hs::desktop
