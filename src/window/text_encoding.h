// Text encoding for the windows: texts are bytes, our own in UTF-8, the
// server's and the Windows window's in windows-1251. Pure functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ostconvert {

// Messages reach a window as bytes of either kind: our own texts in UTF-8, the
// server's in windows-1251. Valid UTF-8 is returned as it is, anything else is
// decoded as windows-1251.
bool IsValidUtf8(const std::string& bytes);
std::string Windows1251ToUtf8(const std::string& bytes);
std::string MessageAsUtf8(const std::string& bytes);
// The same rule for each line on its own: one message can join lines of both
// kinds (the server's UTF-8 name of a file, a trigger's windows-1251 text). Line
// ends are kept.
std::string MessageLinesAsUtf8(const std::string& bytes);

// UTF-8 text (our own captions) in windows-1251, a character that code page
// lacks as "?"; bytes that are not UTF-8 are taken as they are.
std::string Utf8To1251(const std::string& text);

// The length of the UTF-8 sequence at text[i] and its code point; 0 when no
// valid sequence starts there (overlong forms and surrogates are none).
size_t Utf8SequenceAt(const std::string& text, size_t i, uint32_t* codePoint);

// Appends a code point's UTF-8 sequence.
void AppendUtf8(std::string& out, uint32_t codePoint);

}  // namespace ostconvert
