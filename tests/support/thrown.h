// What the tests of both builds share to catch an expected failure: the
// message of what a call throws, or the failure itself as its type.
#pragma once

#include <gtest/gtest.h>

#include <exception>
#include <optional>
#include <string>

namespace ostconvert::test {

// The message of what the call throws ("" when it throws nothing).
template <typename F>
std::string FailureOf(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

// What the call throws, as E; a failure of the test when it throws nothing or
// something else.
template <typename E, typename F>
std::optional<E> Thrown(F&& f) {
  try {
    f();
  } catch (const E& e) {
    return e;
  } catch (const std::exception& other) {
    ADD_FAILURE() << "another failure: " << other.what();
    return std::nullopt;
  }
  ADD_FAILURE() << "no failure";
  return std::nullopt;
}

}  // namespace ostconvert::test
