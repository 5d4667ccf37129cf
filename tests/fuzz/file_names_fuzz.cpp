// The file-name rules on any name: which names carry a server part (URL forms by
// their length, a drive letter or a leading separator never, ASCII case of no
// account, a server part kept whatever follows), and the file field's rules (the
// first word, a path quoted for the field read back as that path, the cut at a
// line break, what the browse dialog is offered), for both separators.
#include <cstdint>
#include <string>

#include "conversion/database_name.h"
#include "fuzz_support.h"
#include "window/file_field.h"

namespace ostconvert::fuzz {
namespace {

std::string CaseFlipped(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
    else if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

void CheckServerPart(const std::string& name) {
  const bool server = HasServerPart(name);
  FUZZ_CHECK(HasServerPart(CaseFlipped(name)) == server);
  for (const std::string scheme : {"inet://", "inet4://", "inet6://", "xnet://", "wnet://"})
    if (AsciiLower(name.substr(0, scheme.size())) == scheme) return FUZZ_CHECK(server == (name.size() > scheme.size()));
  if (!name.empty() && (name[0] == '/' || name[0] == '\\')) FUZZ_CHECK(!server);
  if (name.size() >= 2 && IsLetter(name[0]) && name[1] == ':') FUZZ_CHECK(!server);
  if (name.find(':') == std::string::npos) FUZZ_CHECK(!server);
  if (server) {
    FUZZ_CHECK(HasServerPart(name + "x"));
    FUZZ_CHECK(HasServerPart(name + name));
  }
}

void CheckField(const std::string& text, char separator) {
  const TPathProbe nothing{[](const std::string&) { return false; }, [](const std::string&) { return false; },
                           separator};
  const std::string word = FirstWord(text);
  FUZZ_CHECK(word.size() <= text.size() && word.find('"') == std::string::npos);
  FUZZ_CHECK(FileNameValue(text, nothing) == word);

  const TPathProbe folder{[](const std::string&) { return false; },
                          [&](const std::string& path) { return path == text; }, separator};
  if (!text.empty()) FUZZ_CHECK(FileNameValue(text, folder) == (text.back() == separator ? text : text + separator));

  // A path dropped or chosen in the dialog reads back from the field as itself.
  if (!text.empty() && text[0] != '"' && text.find('"') == std::string::npos) {
    const std::string quoted = QuotedWhenBlank(text);
    const TPathProbe file{[&](const std::string& path) { return path == text; },
                          [](const std::string&) { return false; }, separator};
    FUZZ_CHECK(FileNameValue(quoted, file) == text);
    FUZZ_CHECK(quoted == text || text.find(' ') != std::string::npos);
  }

  const std::string cut = CutAtLineBreak(text);
  FUZZ_CHECK(text.compare(0, cut.size(), cut) == 0 && cut.find_first_of("\r\n") == std::string::npos);
  FUZZ_CHECK(cut.size() == text.size() || text[cut.size()] == '\r' || text[cut.size()] == '\n');

  const bool windows = separator == '\\';
  const std::string separators = windows ? "\\:" : "/";
  const std::string invalid = windows ? "/<>\"?*|" : "<>\"?*|";
  const TPathProbe folders{[](const std::string&) { return false; },
                           [](const std::string& path) { return path.size() % 2 == 0; }, separator};
  const TDialogProposal proposal = ProposeDialogFile(text, folders);
  FUZZ_CHECK(proposal.Valid == (!text.empty() && text.find_first_of(invalid) == std::string::npos));
  if (!proposal.Valid) return FUZZ_CHECK(proposal.StartFolder.empty() && proposal.ProposedName.empty());
  const std::string& start = proposal.StartFolder;
  const size_t last = text.find_last_of(separators);
  if (last != std::string::npos && folders.IsExistingFolder(text.substr(0, last + 1)))
    FUZZ_CHECK(start.size() == last + 1);
  if (!start.empty()) {
    FUZZ_CHECK(text.compare(0, start.size(), start) == 0 && folders.IsExistingFolder(start));
    FUZZ_CHECK(separators.find(start.back()) != std::string::npos);
    FUZZ_CHECK(text.find_first_of(separators, start.size()) == std::string::npos);
  }
  const bool endsInSeparator = separators.find(text.back()) != std::string::npos;
  FUZZ_CHECK(proposal.ProposedName == (endsInSeparator ? "" : text));
}

}  // namespace
}  // namespace ostconvert::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostconvert::fuzz;
  const std::string name(reinterpret_cast<const char*>(data), size);
  CheckServerPart(name);
  CheckField(name, '/');
  CheckField(name, '\\');
  return 0;
}
