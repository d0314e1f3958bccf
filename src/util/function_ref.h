#pragma once
// A callable handed down for the length of one call and never kept: where it is and one small
// function that calls it. std::function copies the callable and brings a manager for each
// callable type, which every user downloads as part of the stub.
#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>

template <typename Signature>
class FunctionRef;

template <typename R, typename... Args>
class FunctionRef<R(Args...)> {
  template <typename T>
  struct IsStdFunction : std::false_type {};
  template <typename S>
  struct IsStdFunction<std::function<S>> : std::true_type {};

public:
  FunctionRef() = default;
  FunctionRef(std::nullptr_t) {}  // NOLINT: empty, as std::function converts
  // A lambda, a function object or a function; it must outlive the call it is passed to. A
  // null function pointer or an empty std::function gives an empty one.
  template <typename F, typename = std::enable_if_t<
                            !std::is_same_v<std::remove_cvref_t<F>, FunctionRef> &&
                            std::is_invocable_r_v<R, F&, Args...>>>
  FunctionRef(F&& f) {  // NOLINT: converts as std::function does
    using Callable = std::remove_reference_t<F>;
    if constexpr (std::is_function_v<Callable>) {
      target_.function = reinterpret_cast<void (*)()>(&f);
      call_ = [](Target t, Args... args) -> R {
        return reinterpret_cast<Callable*>(t.function)(std::forward<Args>(args)...);
      };
    } else {
      if constexpr (std::is_pointer_v<Callable> || IsStdFunction<std::remove_cv_t<Callable>>{})
        if (!f) return;
      target_.object = const_cast<void*>(static_cast<const void*>(&f));
      call_ = [](Target t, Args... args) -> R {
        return (*static_cast<Callable*>(t.object))(std::forward<Args>(args)...);
      };
    }
  }
  explicit operator bool() const { return call_ != nullptr; }
  R operator()(Args... args) const { return call_(target_, std::forward<Args>(args)...); }

private:
  union Target {
    void* object;
    void (*function)();
  };
  Target target_{};
  R (*call_)(Target, Args...) = nullptr;
};
