#pragma once
// Smart pointer to an object derived from OrxRefCount<OrxMutex>.
#include <type_traits>
#include <utility>

template <class T>
class OrxRef {
public:
    OrxRef() = default;
    OrxRef(T* object) : object_(object) {  // NOLINT: raw pointers convert, as callers expect
        if (object_) object_->AddRef();
    }
    OrxRef(const OrxRef& other) : OrxRef(other.object_) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    OrxRef(const OrxRef<U>& other) : OrxRef(static_cast<T*>(other.Get())) {}  // NOLINT
    OrxRef(OrxRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    ~OrxRef() { Release(); }

    OrxRef& operator=(T* object) {
        if (object == object_) return *this;
        T* old = object_;
        object_ = object;
        if (object_) object_->AddRef();
        ReleaseObject(old);
        return *this;
    }
    OrxRef& operator=(const OrxRef& other) { return *this = other.object_; }
    OrxRef& operator=(OrxRef&& other) noexcept {
        if (this != &other) {
            T* old = object_;
            object_ = std::exchange(other.object_, nullptr);
            ReleaseObject(old);
        }
        return *this;
    }

    // Lets go of the object (deleting it when this was the last hold) and becomes null.
    void Release() {
        T* old = object_;
        object_ = nullptr;
        ReleaseObject(old);
    }

    T* Get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    static void ReleaseObject(T* object) {
        if (object && object->Release()) delete object;
    }

    T* object_ = nullptr;
};

template <class T, class U>
bool operator==(const OrxRef<T>& a, const OrxRef<U>& b) {
    return a.Get() == b.Get();
}
