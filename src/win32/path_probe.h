// The file system as the window's rules ask it, through the ANSI calls.
#pragma once

#include <string>

#include "window/file_field.h"

namespace ostconvert::win32 {

TPathProbe Win32PathProbe();

}  // namespace ostconvert::win32
