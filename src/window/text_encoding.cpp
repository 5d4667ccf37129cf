/*
 * Converts text between UTF-8 and windows-1251 and decides which of the two a message is in.
 * Utf8SequenceAt decodes and checks one sequence at a time; the validity test and the conversion
 * to windows-1251 both walk a text by the lengths it returns. In the other direction each byte is
 * mapped to a code point, which AppendUtf8 encodes. Nothing is kept between calls.
 */
#include "window/text_encoding.h"

#include <algorithm>
#include <cstdint>

namespace ostconvert {

namespace {

// windows-1251 bytes 0x80..0xBF as code points (0x98 has none; it stays U+0098).
constexpr uint16_t kWindows1251High[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

// The windows-1251 byte of a code point; '?' for one that code page lacks, as
// the system's own conversion gives it.
char Windows1251Of(uint32_t c) {
  if (c < 0x80) return static_cast<char>(c);
  // А..я lie in one run in both encodings, so an offset is enough; the other characters from 0x80
  // up are searched in the table, where Ё (0x0401) at index 40 gives 0xA8.
  if (c >= 0x0410 && c <= 0x044F) return static_cast<char>(0xC0 + (c - 0x0410));
  for (int i = 0; i < 64; ++i)
    if (kWindows1251High[i] == c) return static_cast<char>(0x80 + i);
  return '?';
}

}  // namespace

void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // Ж, 0x0416, becomes 0xD0 0x96: the upper five bits go into the lead byte, the lower six into
    // the next.
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Length of the UTF-8 sequence at text[i], 0 when it is not a valid one.
size_t Utf8SequenceAt(const std::string& text, size_t i, uint32_t* codePoint) {
  // The caller keeps i below text.size(). The code point is written only when a valid sequence is
  // found.
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  size_t length;
  uint32_t c;
  if (lead < 0x80) {
    *codePoint = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    // 0xC0 and 0xC1 are left out as lead bytes because they could only begin overlong forms of
    // ASCII.
    length = 2, c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, c = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, c = lead & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is refused here, before the loop below would read
  // past it.
  if (i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (byte(i + k) & 0x3F);
  }
  // Overlong forms, surrogates and code points beyond Unicode are not UTF-8.
  if ((length == 3 && c < 0x800) || (length == 4 && (c < 0x10000 || c > 0x10FFFF)) || (c >= 0xD800 && c <= 0xDFFF))
    return 0;
  *codePoint = c;
  return length;
}

bool IsValidUtf8(const std::string& bytes) {
  uint32_t c = 0;
  // A length of 0 returns before the increment could use it, so the loop cannot stall. An empty
  // text counts as valid.
  for (size_t i = 0, length; i < bytes.size(); i += length)
    if ((length = Utf8SequenceAt(bytes, i, &c)) == 0) return false;
  return true;
}

std::string Windows1251ToUtf8(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x80)
      out += ch;
    else if (b < 0xC0)
      AppendUtf8(out, kWindows1251High[b - 0x80]);
    else
      AppendUtf8(out, 0x0410 + (b - 0xC0));  // А..я in alphabetical order
  }
  return out;
}

// Bytes that can be read either way count as UTF-8; plain ASCII is the same in both.
std::string MessageAsUtf8(const std::string& bytes) { return IsValidUtf8(bytes) ? bytes : Windows1251ToUtf8(bytes); }

std::string MessageLinesAsUtf8(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t start = 0; start < bytes.size();) {
    // A last line without a line feed makes find return npos, and min then puts end at the text's
    // size. For "ab\ncd" the pieces end at 3 and 5. The loop condition rules out an empty text, so
    // size() - 1 cannot wrap.
    const size_t end = std::min(bytes.find('\n', start), bytes.size() - 1) + 1;
    out += MessageAsUtf8(bytes.substr(start, end - start));
    start = end;
  }
  return out;
}

std::string Utf8To1251(const std::string& text) {
  // Besides passing other bytes through, this check gives the loop below its nonzero lengths.
  if (!IsValidUtf8(text)) return text;
  std::string out;
  out.reserve(text.size());
  uint32_t c = 0;
  for (size_t i = 0, length; i < text.size(); i += length) {
    length = Utf8SequenceAt(text, i, &c);
    out += Windows1251Of(c);
  }
  return out;
}

}  // namespace ostconvert
