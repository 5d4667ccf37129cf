// Windows: no libintl; the catalogue of po/ru.po comes compiled in as a table
// (po/po_to_table.py), looked up by the English text.
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "catalogue_table.h"
#include "platform/translation.h"

namespace ostconvert {

namespace {

TLanguage chosen = TLanguage::English;

const TCatalogueEntry* Find(const char* text) {
  const TCatalogueEntry* end = kCatalogue + kCatalogueSize;
  const TCatalogueEntry* at = std::lower_bound(
      kCatalogue, end, text, [](const TCatalogueEntry& e, const char* t) { return std::strcmp(e.Id, t) < 0; });
  return at != end && std::strcmp(at->Id, text) == 0 ? at : nullptr;
}

// Russian's three forms, as the catalogue's Plural-Forms header gives them
// (the generator refuses another header).
unsigned RussianForm(unsigned long n) {
  if (n % 10 == 1 && n % 100 != 11) return 0;
  if (n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 10 || n % 100 >= 20)) return 1;
  return 2;
}

}  // namespace

TLanguage LanguageOfEnvironment() {
  return PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_RUSSIAN ? TLanguage::Russian : TLanguage::English;
}

void UseLanguage(TLanguage language, const std::string&) { chosen = language; }

std::string CatalogueFolder(const std::string&) { return std::string(); }

const char* Translate(const char* text) {
  if (chosen == TLanguage::English) return text;
  const TCatalogueEntry* e = Find(text);
  return e != nullptr && e->Forms[0] != nullptr ? e->Forms[0] : text;
}

const char* TranslatePlural(const char* singular, const char* plural, unsigned long n) {
  if (chosen == TLanguage::English) return EnglishForm(singular, plural, n);
  const TCatalogueEntry* e = Find(singular);
  if (e == nullptr) return EnglishForm(singular, plural, n);
  const char* form = e->Forms[RussianForm(n)];
  return form != nullptr ? form : EnglishForm(singular, plural, n);
}

}  // namespace ostconvert
