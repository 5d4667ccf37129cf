/*
 * Decodes outside bytes line by line through MessageLinesAsUtf8.
 */
#include "cli/console_stream.h"

#include "window/text_encoding.h"

namespace ostconvert {

std::string TextAsUtf8(const std::string& bytes) { return MessageLinesAsUtf8(bytes); }

}  // namespace ostconvert
