// What the fuzz targets share: a check that stops the run at a broken property
// (libFuzzer then keeps the input that broke it), and the splitting of an input
// into the lines that several targets read.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#define FUZZ_CHECK(condition) ((condition) ? (void)0 : ::ostconvert::fuzz::Broken(#condition, __FILE__, __LINE__))

namespace ostconvert::fuzz {

[[noreturn]] inline void Broken(const char* property, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: property broken: %s\n", file, line, property);
  std::abort();
}

// The lines of text, split at "\n"; withBreaks keeps each line's "\n".
inline std::vector<std::string> Lines(std::string_view text, bool withBreaks) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    const size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos || withBreaks) end = next;
    lines.emplace_back(text.substr(start, end - start));
    start = next;
  }
  return lines;
}

inline char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string AsciiLower(std::string s) {
  for (char& c : s) c = AsciiLower(c);
  return s;
}

}  // namespace ostconvert::fuzz
