/*
 * Works out the file field's FileName value, the application's title, the error display's text and
 * the form in which paths and pasted text enter the field. The functions keep no state; only
 * FileNameValue reaches the disk, through the probe it is given.
 */
#include "window/window_rules.h"

namespace ostconvert {

std::string FirstWord(const std::string& text) {
  const size_t n = text.size();
  size_t i = 0;
  auto code = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  for (;;) {
    while (i < n && code(i) >= 1 && code(i) <= 32) ++i;
    // An empty quote pair before the word is passed over, as it would otherwise yield an empty
    // word.
    if (i + 1 < n && text[i] == '"' && text[i + 1] == '"') {
      i += 2;
      continue;
    }
    break;
  }
  std::string word;
  // A blank ends the word only outside quotes, and a quote left open runs to the end of the text.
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
  if (!text.empty() && probe.IsExistingFile(text)) return text;
  if (!text.empty() && probe.IsExistingFolder(text))
    return !text.empty() && text.back() == probe.Separator ? text : text + probe.Separator;
  return FirstWord(text);
}

std::string ApplicationTitle(const std::string& programPath) {
  const size_t slash = programPath.find_last_of("/\\");
  std::string name = slash == std::string::npos ? programPath : programPath.substr(slash + 1);
  // Without a full stop find gives npos, and substr keeps the whole name.
  name = name.substr(0, name.find('.'));
  for (size_t i = 1; i < name.size(); ++i)
    if (name[i] >= 'A' && name[i] <= 'Z') name[i] = static_cast<char>(name[i] - 'A' + 'a');
  return name;
}

std::string ErrorDisplayText(const std::string& message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
  return message;
}

std::string QuotedWhenBlank(const std::string& path) {
  if (path.find(' ') != std::string::npos && (path.empty() || path[0] != '"')) return "\"" + path + "\"";
  return path;
}

// Text without a line break is returned whole, since npos as a count means up to the end.
std::string CutAtLineBreak(const std::string& text) { return text.substr(0, text.find_first_of("\r\n")); }

}  // namespace ostconvert
