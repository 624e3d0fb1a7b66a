#pragma once
// Errors are values that carry a text; an empty text means no error.

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace orel {

struct error {
  std::string text;

  error() = default;
  explicit error(std::string t) : text(std::move(t)) {}
  bool ok() const { return text.empty(); }
  bool failed() const { return !ok(); }
  bool operator==(const error&) const = default;
};

// A value or an error, as returned by fallible operations.
template <class T>
class result {
 public:
  result(T value) : v_(std::move(value)) {}
  result(error err) : v_(std::move(err)) {}

  bool ok() const { return v_.index() == 0; }
  bool failed() const { return !ok(); }
  T& value() { return std::get<0>(v_); }
  const T& value() const { return std::get<0>(v_); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  const error& err() const {
    static const error none;
    return ok() ? none : std::get<1>(v_);
  }

 private:
  std::variant<T, error> v_;
};

}  // namespace orel
