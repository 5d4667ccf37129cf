// The one way the tests of both builds write a settings file: the bytes as given
// (no line ends changed), its folders made first.
#pragma once

#include <string>

namespace ostconvert::test {

// The settings of TestSettings() as a file's text: the password, the rest by default.
inline constexpr const char* kTestSettingsText = "[connection]\npassword=masterkey\n";

// Writes text to path, making the folders it needs; returns path.
std::string WriteSettingsFile(const std::string& path, const std::string& text);

}  // namespace ostconvert::test
