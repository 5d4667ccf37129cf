/*
 * Writes a settings file for a test and throws when the stream fails.
 */
#include "support/settings_writer.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace ostconvert::test {

std::string WriteSettingsFile(const std::string& path, const std::string& text) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  // A bare file name has an empty parent path, so there is no folder to make.
  if (!folder.empty()) std::filesystem::create_directories(folder);
  std::ofstream file(path, std::ios::binary);
  file << text;
  if (!file) throw std::runtime_error("cannot write " + path);
  return path;
}

}  // namespace ostconvert::test
