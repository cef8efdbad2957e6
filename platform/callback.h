// A callable kept by value, for the few places where the platform keeps one
// that a caller gave it (the one-second timer's handler, the safe replace's
// step hook). It is what std::function would be here, in a few lines, so the
// platform's headers need not pull <functional> into every file that uses
// them.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace krav {

template <class Signature>
class Callback;

template <class R, class... Args>
class Callback<R(Args...)> {
 public:
  Callback() = default;
  Callback(std::nullptr_t) {}  // NOLINT: as std::function takes nullptr
  template <class F>
    requires(!std::is_same_v<std::decay_t<F>, Callback> && std::is_invocable_r_v<R, F&, Args...>)
  Callback(F f) {  // NOLINT: as std::function takes any callable
    // An empty callable (a null pointer, an empty std::function) keeps nothing.
    if constexpr (std::is_constructible_v<bool, const F&>) {
      if (!static_cast<bool>(f)) return;
    }
    held_ = std::make_unique<Held<F>>(std::move(f));
  }
  Callback(const Callback& other) : held_(other.held_ ? other.held_->copy() : nullptr) {}
  Callback(Callback&&) noexcept = default;
  Callback& operator=(Callback other) noexcept {
    held_ = std::move(other.held_);
    return *this;
  }
  ~Callback() = default;

  explicit operator bool() const { return held_ != nullptr; }
  R operator()(Args... args) const { return held_->call(std::forward<Args>(args)...); }

 private:
  struct Base {
    virtual ~Base() = default;
    virtual R call(Args... args) = 0;
    virtual std::unique_ptr<Base> copy() const = 0;
  };
  template <class F>
  struct Held final : Base {
    explicit Held(F f) : f_(std::move(f)) {}
    R call(Args... args) override { return f_(std::forward<Args>(args)...); }
    std::unique_ptr<Base> copy() const override { return std::make_unique<Held>(f_); }
    F f_;
  };
  std::unique_ptr<Base> held_;
};

}  // namespace krav
