// The text encodings on any bytes: windows-1251 text becomes valid UTF-8 and comes
// back byte for byte; valid UTF-8 decodes to code points whose encoding gives it
// back; messages always become valid UTF-8, line by line, leaving valid UTF-8 as
// it is; UTF-8 in windows-1251 gives one byte per character, that character's or
// "?" where the code page has none.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "window/text_encoding.h"

namespace ostconvert::fuzz {
namespace {

// The code points of valid UTF-8, by Utf8SequenceAt; each sequence is the
// encoding of its code point, and no surrogate or value beyond Unicode.
std::vector<uint32_t> CodePoints(const std::string& text) {
  std::vector<uint32_t> points;
  for (size_t i = 0; i < text.size();) {
    uint32_t c = 0;
    const size_t length = Utf8SequenceAt(text, i, &c);
    FUZZ_CHECK(length >= 1 && length <= 4);
    FUZZ_CHECK(c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF));
    std::string encoded;
    AppendUtf8(encoded, c);
    FUZZ_CHECK(text.compare(i, length, encoded) == 0 && encoded.size() == length);
    points.push_back(c);
    i += length;
  }
  return points;
}

// The code point of each windows-1251 byte, as Windows1251ToUtf8 decodes it alone.
const std::vector<uint32_t>& CodePage() {
  static const std::vector<uint32_t> page = [] {
    std::vector<uint32_t> p;
    for (int b = 0; b < 256; ++b) {
      const std::vector<uint32_t> one = CodePoints(Windows1251ToUtf8(std::string(1, static_cast<char>(b))));
      FUZZ_CHECK(one.size() == 1);
      p.push_back(one[0]);
    }
    return p;
  }();
  return page;
}

void CheckMessageLines(const std::string& bytes) {
  const std::string out = MessageLinesAsUtf8(bytes);
  FUZZ_CHECK(IsValidUtf8(out));
  const std::vector<std::string> in = Lines(bytes, true), got = Lines(out, true);
  FUZZ_CHECK(in.size() == got.size());
  for (size_t i = 0; i < in.size(); ++i) FUZZ_CHECK(got[i] == (IsValidUtf8(in[i]) ? in[i] : Windows1251ToUtf8(in[i])));
}

}  // namespace
}  // namespace ostconvert::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostconvert;
  using namespace ostconvert::fuzz;
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  const std::string utf8 = Windows1251ToUtf8(bytes);
  FUZZ_CHECK(IsValidUtf8(utf8));
  FUZZ_CHECK(Utf8To1251(utf8) == bytes);
  FUZZ_CHECK(CodePoints(utf8).size() == bytes.size());

  const bool valid = IsValidUtf8(bytes);
  FUZZ_CHECK(MessageAsUtf8(bytes) == (valid ? bytes : utf8));
  CheckMessageLines(bytes);

  if (!valid) {
    FUZZ_CHECK(Utf8To1251(bytes) == bytes);
  } else {
    const std::vector<uint32_t> points = CodePoints(bytes);
    const std::string narrow = Utf8To1251(bytes);
    FUZZ_CHECK(narrow.size() == points.size());
    for (size_t i = 0; i < points.size(); ++i) {
      const uint32_t back = CodePage()[static_cast<unsigned char>(narrow[i])];
      if (back == points[i]) continue;
      FUZZ_CHECK(narrow[i] == '?');
      for (uint32_t c : CodePage()) FUZZ_CHECK(c != points[i]);
    }
  }

  // Any code point outside the surrogates, three bytes at a time, both ways; the
  // encodings joined are valid UTF-8 of those code points.
  std::vector<uint32_t> points;
  std::string joined;
  for (size_t i = 0; i + 3 <= size; i += 3) {
    const uint32_t c = (static_cast<uint32_t>(data[i]) << 16 | data[i + 1] << 8 | data[i + 2]) % 0x110000;
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    std::string encoded;
    AppendUtf8(encoded, c);
    uint32_t decoded = 0;
    FUZZ_CHECK(Utf8SequenceAt(encoded, 0, &decoded) == encoded.size() && decoded == c);
    points.push_back(c);
    joined += encoded;
  }
  FUZZ_CHECK(IsValidUtf8(joined) && CodePoints(joined) == points);
  return 0;
}
