// RewriteTags and ReplaceEvery against a plain left-to-right replacement, on any
// text: both passes, and a pass of two replacements taken from the text itself
// (so that they occur in it, overlap and grow or shrink it), the second applied
// to the result of the first.
#include <cstdint>
#include <string>
#include <utility>

#include "conversion/passes.h"
#include "fuzz_support.h"

namespace ostconvert::fuzz {
namespace {

// Every occurrence, left to right, never overlapping, the inserted text never
// searched again.
std::string Replaced(const std::string& text, const std::string& oldTag, const std::string& newTag) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    if (text.compare(i, oldTag.size(), oldTag) == 0) {
      out += newTag;
      i += oldTag.size();
    } else {
      out += text[i++];
    }
  }
  return out;
}

void CheckPass(const std::string& text, const TConversionPass& pass) {
  std::string expected = text;
  for (const TTagReplacement& r : pass.Replacements) {
    FUZZ_CHECK(ReplaceEvery(expected, r.OldTag, r.NewTag) == Replaced(expected, r.OldTag, r.NewTag));
    expected = Replaced(expected, r.OldTag, r.NewTag);
  }
  FUZZ_CHECK(RewriteTags(text, pass) == expected);
  std::string moved = text;
  FUZZ_CHECK(RewriteTags(std::move(moved), pass) == expected);
}

}  // namespace
}  // namespace ostconvert::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostconvert;
  using namespace ostconvert::fuzz;
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const TConversionPass& pass : ConversionPasses()) CheckPass(text, pass);

  if (size < 4) return 0;
  // The last four bytes place the replacements in the text.
  const uint8_t* k = data + size - 4;
  const std::string oldTag = text.substr(k[0] % size, 1 + k[1] % 9);
  const std::string newTag = text.substr(k[2] % size, k[3] % 13);
  TConversionPass pass{"", {{oldTag, newTag}}, TCounterLabel::Label5};
  if (!newTag.empty()) pass.Replacements.push_back({newTag, oldTag + oldTag});
  CheckPass(text, pass);
  return 0;
}
