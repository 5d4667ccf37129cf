// Linux: GNU gettext (glibc's libintl) in the .mo that the build makes of po/ru.po.
#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

#include "platform/os.h"
#include "platform/translation.h"

namespace ostconvert {

namespace {

constexpr char kDomain[] = "ostconvert";
TLanguage chosen = TLanguage::English;

}  // namespace

TLanguage LanguageOfEnvironment() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return LanguageOfLocaleName(value);
  }
  return TLanguage::English;
}

void UseLanguage(TLanguage language, const std::string& catalogueFolder) {
  chosen = language;
  if (language != TLanguage::Russian) return;
  // gettext takes its language from LANGUAGE first, but not under the "C"
  // locale, which a machine without a Russian locale (or the window started under
  // C.UTF-8's neighbour C) leaves: C.UTF-8 is always there and counts.
  const char* messages = std::setlocale(LC_MESSAGES, "");
  if (messages == nullptr || std::strcmp(messages, "C") == 0 || std::strcmp(messages, "POSIX") == 0)
    std::setlocale(LC_MESSAGES, "C.UTF-8");
  setenv("LANGUAGE", "ru", 1);
  bindtextdomain(kDomain, catalogueFolder.c_str());
  // Our texts are UTF-8 whatever the locale's character set, as the rest are.
  bind_textdomain_codeset(kDomain, "UTF-8");
}

std::string CatalogueFolder(const std::string& programDirectory) {
  const std::string beside = os::JoinPath(programDirectory, "locale");
  if (os::IsExistingFile(beside + "/ru/LC_MESSAGES/ostconvert.mo")) return beside;
  return OSTCONVERT_LOCALE_DIR;
}

const char* Translate(const char* text) {
  if (chosen == TLanguage::English) return text;
  return dgettext(kDomain, text);
}

const char* TranslatePlural(const char* singular, const char* plural, unsigned long n) {
  if (chosen == TLanguage::English) return EnglishForm(singular, plural, n);
  return dngettext(kDomain, singular, plural, n);
}

}  // namespace ostconvert
