/*
 * Turns what stands in the file field into a FileName value, works out from such a value what the
 * browse dialog starts with, and prepares paths and pasted text for the field. The disk is asked
 * only through the probe passed in, whose Separator also selects the Windows or the other path
 * rules.
 */
#include "window/file_field.h"

namespace ostconvert {

std::string FirstWord(const std::string& text) {
  const size_t n = text.size();
  size_t i = 0;
  auto code = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  // Blanks and empty quote pairs may alternate before the word, so both are skipped in turn: `""
  // "a b"c d` gives `a bc`.
  for (;;) {
    while (i < n && code(i) >= 1 && code(i) <= 32) ++i;
    if (i + 1 < n && text[i] == '"' && text[i + 1] == '"') {
      i += 2;
      continue;
    }
    break;
  }
  std::string word;
  while (i < n && code(i) > 32) {
    if (text[i] == '"') {
      ++i;
      while (i < n && text[i] != '"') word += text[i++];
      if (i < n) ++i;  // the closing quote
    } else {
      word += text[i++];
    }
  }
  return word;
}

std::string FileNameValue(const std::string& text, const TPathProbe& probe) {
  // The whole text is tried first, so an existing `C:\My base.fdb` needs no quotes; if it does not
  // exist, only `C:\My` is left.
  if (!text.empty() && probe.IsExistingFile(text)) return text;
  if (!text.empty() && probe.IsExistingFolder(text))
    return text.back() == probe.Separator ? text : text + probe.Separator;
  return FirstWord(text);
}

TDialogProposal ProposeDialogFile(const std::string& fileName, const TPathProbe& probe) {
  // On Windows both "\" and a drive's ":" end the folder part and "/" is no file
  // name's character; elsewhere "/" is the separator and ":" an ordinary character.
  const bool windows = probe.Separator == '\\';
  const std::string separators = windows ? "\\:" : "/";
  const std::string invalid = windows ? "/<>\"?*|" : "<>\"?*|";
  TDialogProposal proposal;
  if (fileName.empty() || fileName.find_first_of(invalid) != std::string::npos) return proposal;
  proposal.Valid = true;
  const size_t cut = fileName.find_last_of(separators);
  const std::string folder = cut == std::string::npos ? std::string() : fileName.substr(0, cut + 1);
  if (!folder.empty() && probe.IsExistingFolder(folder)) proposal.StartFolder = folder;
  // For `C:\data\` cut is 7 and the size 8, so no name is proposed. Without a separator npos + 1
  // wraps to 0, which never equals the size of a name that is not empty.
  proposal.ProposedName = cut + 1 == fileName.size() ? std::string() : fileName;
  return proposal;
}

std::string QuotedWhenBlank(const std::string& path) {
  if (path.find(' ') != std::string::npos && path[0] != '"') return "\"" + path + "\"";
  return path;
}

std::string CutAtLineBreak(const std::string& text) { return text.substr(0, text.find_first_of("\r\n")); }

}  // namespace ostconvert
