// Our own texts in the reader's language. Each is written once, in English, in
// the code and wrapped: _("text") where it is shown, N_("text") where it is only
// named for a later _(), P_("one row", "{1} rows", n) where a count decides the
// form. xgettext finds them by these three names (po/CMakeLists.txt); the Russian
// forms are in po/ru.po. On Linux the lookup is GNU gettext's, in the .mo that
// msgfmt makes of ru.po; the Windows build has no libintl and carries the same
// catalogue compiled into a table. The Firebird engine's messages and the
// window's fixed Russian texts do not go through here.
//
// Until UseLanguage names Russian every text comes back as written, so a program
// (or a test) that never chooses reads English.
#pragma once

#include <initializer_list>
#include <string>

namespace ostconvert {

enum class TLanguage { English, Russian };

// The language the environment asks for: on Linux the first of LC_ALL,
// LC_MESSAGES and LANG that is set and not empty, Russian when it is ru or
// ru_*; on Windows the user's UI language. English otherwise.
TLanguage LanguageOfEnvironment();
// The rule for a locale name, on its own: "ru", "ru_RU.UTF-8", "ru_UA@x" are
// Russian; "", "C", "C.UTF-8", "en_US.UTF-8", "rus" are not.
TLanguage LanguageOfLocaleName(const std::string& name);

// Chooses the language of every text from now on. catalogueFolder is where
// ru/LC_MESSAGES/ostconvert.mo lies (Linux; the Windows table needs none).
// Call it before threads start; a later call chooses again (the window's program
// answers its terminal in the locale's language, then its window in Russian).
void UseLanguage(TLanguage language, const std::string& catalogueFolder);

// The English form for n: the singular for 1, the plural otherwise.
const char* EnglishForm(const char* singular, const char* plural, unsigned long n);

// The folder of the catalogue for a program in programDirectory: its locale/
// subfolder when that holds ours (a build folder), else the installed one.
std::string CatalogueFolder(const std::string& programDirectory);

// The translation of text, or text itself. The result lives as long as the program.
const char* Translate(const char* text);
// The form for n of the two English ones, in the current language's rules.
const char* TranslatePlural(const char* singular, const char* plural, unsigned long n);

// text with {1}, {2}, ... replaced by the arguments in order of their number, so
// that a translation may put them in another order.
std::string Subst(const std::string& text, std::initializer_list<std::string> args);

}  // namespace ostconvert

#define _(text) ::ostconvert::Translate(text)
#define N_(text) text
#define P_(singular, plural, n) ::ostconvert::TranslatePlural(singular, plural, n)
