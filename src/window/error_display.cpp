/*
 * Turns a program path into the application's title, and a caught failure into the text of the
 * default error display. The title's letters are lowered by code point when the file name is valid
 * UTF-8, and byte by byte as windows-1251 otherwise. A failure is rethrown to learn its kind, and
 * the message found goes through ErrorDisplayText.
 */
#include "window/error_display.h"

#include <cstdint>

#include "platform/errors.h"
#include "window/text_encoding.h"

namespace ostconvert {

namespace {

// Capital and small letters of windows-1251 outside the block 0xC0..0xFF.
constexpr unsigned char kWindows1251Capitals[][2] = {
    {0x80, 0x90}, {0x81, 0x83}, {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8D, 0x9D}, {0x8E, 0x9E}, {0x8F, 0x9F}, {0xA1, 0xA2},
    {0xA3, 0xBC}, {0xA5, 0xB4}, {0xA8, 0xB8}, {0xAA, 0xBA}, {0xAF, 0xBF}, {0xB2, 0xB3}, {0xBD, 0xBE}};

uint32_t LowerCodePoint(uint32_t c) {
  if (c >= 'A' && c <= 'Z') return c + ('a' - 'A');
  if (c >= 0x0410 && c <= 0x042F) return c + 0x20;  // А..Я
  // The distance is 0x50 in this block, so Ё at 0x0401 becomes ё at 0x0451.
  if (c >= 0x0400 && c <= 0x040F) return c + 0x50;  // Ѐ..Џ, Ё among them
  return c;
}

unsigned char LowerWindows1251(unsigned char b) {
  if (b >= 'A' && b <= 'Z') return static_cast<unsigned char>(b + ('a' - 'A'));
  if (b >= 0xC0 && b <= 0xDF) return static_cast<unsigned char>(b + 0x20);
  for (const auto& pair : kWindows1251Capitals)
    if (pair[0] == b) return pair[1];
  return b;
}

}  // namespace

std::string ApplicationTitle(const std::string& programPath) {
  const size_t slash = programPath.find_last_of("/\\");
  std::string name = slash == std::string::npos ? programPath : programPath.substr(slash + 1);
  name = name.substr(0, name.find('.'));
  std::string title;
  if (IsValidUtf8(name)) {
    uint32_t c = 0;
    // The validity check above ensures a length of at least 1; a length of 0 would keep this loop
    // from advancing.
    for (size_t i = 0, length; i < name.size(); i += length) {
      length = Utf8SequenceAt(name, i, &c);
      AppendUtf8(title, i == 0 ? c : LowerCodePoint(c));
    }
  } else {
    title = name;
    for (size_t i = 1; i < title.size(); ++i)
      title[i] = static_cast<char>(LowerWindows1251(static_cast<unsigned char>(title[i])));
  }
  return title;
}

std::string ErrorDisplayText(const std::string& message) {
  // Without the cast, a Cyrillic last byte (0x80 or more) would compare as negative where char is
  // signed and get no full stop. "Done!" stays as it is, since "!" is 33.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
  return message;
}

std::optional<std::string> ErrorDisplayMessage(std::exception_ptr failure) {
  // A thrown value of another kind carries no message we could read.
  constexpr char kUnknown[] = "Unknown error";
  // Rethrowing a null exception_ptr is undefined, so that case is answered before the try.
  if (!failure) return ErrorDisplayText(kUnknown);
  try {
    std::rethrow_exception(failure);
  } catch (const EAbort&) {
    return std::nullopt;
  } catch (const std::exception& e) {
    return ErrorDisplayText(e.what());
  } catch (...) {
    return ErrorDisplayText(kUnknown);
  }
}

}  // namespace ostconvert
