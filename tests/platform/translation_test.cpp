// The texts' language: which locale names are Russian, the substitution of a
// text's arguments, and the Russian catalogue's forms for a count (on Linux
// gettext's rule from ru.po's header, on Windows the compiled-in table's).
#include "platform/translation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace ostconvert {
namespace {

TEST(Translation, LocaleNamesThatAreRussian) {
  const std::pair<const char*, TLanguage> cases[] = {
      {"ru", TLanguage::Russian},          {"ru_RU.UTF-8", TLanguage::Russian}, {"ru_UA", TLanguage::Russian},
      {"ru.KOI8-R", TLanguage::Russian},   {"ru@petr1708", TLanguage::Russian}, {"", TLanguage::English},
      {"C", TLanguage::English},           {"C.UTF-8", TLanguage::English},     {"POSIX", TLanguage::English},
      {"en_US.UTF-8", TLanguage::English}, {"rus", TLanguage::English},         {"uk_UA.UTF-8", TLanguage::English},
  };
  for (const auto& [name, language] : cases) EXPECT_EQ(LanguageOfLocaleName(name), language) << name;
}

TEST(Translation, SubstitutesArgumentsByTheirNumber) {
  EXPECT_EQ(Subst("{2} before {1}, {1} again", {"a", "b"}), "b before a, a again");
  // A number with no argument, and braces of another kind, stay as written.
  EXPECT_EQ(Subst("{3} {x} {} {1", {"a"}), "{3} {x} {} {1");
}

// The program chooses once; this test program chooses Russian for its last test.
TEST(Translation, RussianFormsForACount) {
  const char* build = std::getenv("OSTCONVERT_BUILD_DIR");
  EXPECT_STREQ(P_("{1} row", "{1} rows", 5), "{1} rows");  // English until chosen
  UseLanguage(TLanguage::Russian, std::string(build != nullptr ? build : ".") + "/locale");
  const std::pair<unsigned long, const char*> cases[] = {
      {1, "{1} строка"}, {2, "{1} строки"},  {4, "{1} строки"},  {5, "{1} строк"},
      {11, "{1} строк"}, {12, "{1} строк"},  {21, "{1} строка"}, {22, "{1} строки"},
      {25, "{1} строк"}, {111, "{1} строк"}, {0, "{1} строк"},
  };
  for (const auto& [n, form] : cases) EXPECT_STREQ(P_("{1} row", "{1} rows", n), form) << n;
  EXPECT_STREQ(_("Summary:"), "Итог:");
  // A text the catalogue does not hold comes back as written.
  EXPECT_STREQ(_("no such text in the catalogue"), "no such text in the catalogue");
}

}  // namespace
}  // namespace ostconvert
