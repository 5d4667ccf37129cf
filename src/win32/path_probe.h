// The file system as the window's rules ask it, through the ANSI calls.
#pragma once

#include <string>

#include "window/window_rules.h"

namespace ostconvert::win32 {

TPathProbe Win32PathProbe();

// UTF-8 text (the core's own captions) in windows-1251; bytes that are not UTF-8
// are taken as they are.
std::string Utf8To1251(const std::string& text);

}  // namespace ostconvert::win32
