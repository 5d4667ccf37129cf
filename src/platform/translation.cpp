// What both halves share: the rule for a locale name and the substitution.
#include "platform/translation.h"

namespace ostconvert {

TLanguage LanguageOfLocaleName(const std::string& name) {
  // Names under two characters fail here and "ru" itself passes on its size below, so name[2]
  // exists whenever it is read.
  if (name.compare(0, 2, "ru") != 0) return TLanguage::English;
  if (name.size() == 2 || name[2] == '_' || name[2] == '.' || name[2] == '@') return TLanguage::Russian;
  return TLanguage::English;
}

const char* EnglishForm(const char* singular, const char* plural, unsigned long n) {
  return n == 1 ? singular : plural;
}

std::string Subst(const std::string& text, std::initializer_list<std::string> args) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // A single digit only: "{10}" is copied as written.
    if (text[i] == '{' && i + 2 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9' && text[i + 2] == '}') {
      const size_t n = static_cast<size_t>(text[i + 1] - '1');
      // With two arguments, "{3}" gives n = 2 and stays in the text.
      if (n < args.size()) {
        // The argument is not scanned again, so a "{2}" inside it stays literal.
        out += *(args.begin() + n);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

}  // namespace ostconvert
