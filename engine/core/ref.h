#pragma once
// Ref<T>: a weak handle to a game object, a component or a component through one
// of its interfaces. It counts as present only while it is set and its object has
// not been destroyed; a destroyed object compares equal to none. IsSet() answers the
// rarer question "was anything ever stored here", destroyed or not.
#include <cstddef>
#include <memory>
#include <type_traits>

#include "engine/core/object.h"

namespace hs {

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { Assign(p); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) {
        if (other.IsSet()) {
            ptr_ = other.RawUnchecked();
            life_ = other.WeakLife();
            set_ = true;
        }
    }

    Ref& operator=(T* p) {
        Assign(p);
        return *this;
    }
    Ref& operator=(std::nullptr_t) {
        Reset();
        return *this;
    }

    // Present: set and not destroyed.
    T* get() const { return set_ && !life_.expired() ? ptr_ : nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    bool IsSet() const { return set_; }
    void Reset() {
        ptr_ = nullptr;
        life_.reset();
        set_ = false;
    }

    template <class U>
    bool operator==(const Ref<U>& o) const {
        return static_cast<const void*>(AsObject(get())) ==
               static_cast<const void*>(Ref<U>::AsObject(o.get()));
    }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    template <class U>
    bool operator==(const U* p) const {
        return get() != nullptr && p != nullptr &&
               static_cast<const void*>(AsObject(get())) == static_cast<const void*>(AsObject(p));
    }

    T* RawUnchecked() const { return ptr_; }
    const std::weak_ptr<LifeToken>& WeakLife() const { return life_; }

    template <class P>
    static const Object* AsObject(const P* p) {
        if (!p) return nullptr;
        if constexpr (std::is_base_of_v<Object, P>)
            return static_cast<const Object*>(p);
        else
            return dynamic_cast<const Object*>(p);
    }

  private:
    void Assign(T* p) {
        if (!p) {
            Reset();
            return;
        }
        const Object* o = AsObject(p);
        ptr_ = p;
        life_ = o ? o->life() : std::weak_ptr<LifeToken>{};
        set_ = true;
    }

    T* ptr_ = nullptr;
    std::weak_ptr<LifeToken> life_;
    bool set_ = false;
};

}  // namespace hs
