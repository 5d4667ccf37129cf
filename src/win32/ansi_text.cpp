/*
 * Puts "?" for each byte at which Utf8SequenceAt finds no sequence, so that Utf8To1251 is handed
 * only whole sequences, copied unchanged.
 */
#include "win32/ansi_text.h"

#include <cstdint>

#include "window/text_encoding.h"

namespace ostconvert::win32 {

std::string AnsiText(const std::string& utf8) {
  std::string valid;
  valid.reserve(utf8.size());
  uint32_t c = 0;
  for (size_t i = 0, n; i < utf8.size(); i += n) {
    n = Utf8SequenceAt(utf8, i, &c);
    if (n == 0) {
      valid += '?';
      n = 1;
    } else {
      valid.append(utf8, i, n);
    }
  }
  return Utf8To1251(valid);
}

}  // namespace ostconvert::win32
