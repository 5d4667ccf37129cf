// TScopedEnvironment: environment variables of this process set (or, with
// nullopt, unset) for as long as it lives, for the code under test and the
// children it starts; each is put back as it was, set or not, however the
// test ends. Header only, for both builds. On Windows an empty value unsets
// the variable, as the C runtime's _putenv does.
#pragma once

#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ostconvert::test {

class TScopedEnvironment {
 public:
  using TValue = std::optional<std::string>;

  TScopedEnvironment(std::initializer_list<std::pair<const char*, TValue>> values) {
    for (const auto& [name, value] : values) {
      const char* before = std::getenv(name);
      saved_.emplace_back(name, before != nullptr ? TValue(before) : std::nullopt);
      Put(name, value);
    }
  }
  TScopedEnvironment(const char* name, TValue value) : TScopedEnvironment({{name, std::move(value)}}) {}
  ~TScopedEnvironment() {
    // Backwards, so that a name given twice ends as it was before the first.
    for (auto saved = saved_.rbegin(); saved != saved_.rend(); ++saved) Put(saved->first, saved->second);
  }
  TScopedEnvironment(const TScopedEnvironment&) = delete;
  TScopedEnvironment& operator=(const TScopedEnvironment&) = delete;

 private:
  static void Put(const std::string& name, const TValue& value) {
#ifdef _WIN32
    // _putenv sets the system's copy too, which the children inherit.
    _putenv((name + "=" + value.value_or("")).c_str());
#else
    if (value)
      setenv(name.c_str(), value->c_str(), 1);
    else
      unsetenv(name.c_str());
#endif
  }

  std::vector<std::pair<std::string, TValue>> saved_;
};

}  // namespace ostconvert::test
