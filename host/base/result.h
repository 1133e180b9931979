// Outcomes of fallible calls as plain values: a value (or plain success) or the text that
// explains the refusal. Modules pass these across their boundaries instead of throwing or
// filling an error string beside a bool.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace stowmark {

// Success, or the text that explains the refusal to the user.
class Status {
 public:
  static Status success() { return Status(); }
  static Status fail(std::string error) { return Status(std::move(error)); }
  bool ok() const { return !error_; }
  const std::string& error() const {
    static const std::string none;
    return error_ ? *error_ : none;
  }

 private:
  Status() = default;
  explicit Status(std::string error) : error_(std::move(error)) {}
  std::optional<std::string> error_;
};

template <typename T>
class Result {
 public:
  static Result success(T value) { return Result(std::move(value), {}); }
  static Result fail(std::string error) { return Result(std::nullopt, std::move(error)); }
  bool ok() const { return value_.has_value(); }
  const T& value() const& { return *value_; }
  T& value() & { return *value_; }
  T&& value() && { return std::move(*value_); }
  const std::string& error() const { return error_; }

 private:
  Result(std::optional<T> value, std::string error)
      : value_(std::move(value)), error_(std::move(error)) {}
  std::optional<T> value_;
  std::string error_;
};

}  // namespace stowmark
