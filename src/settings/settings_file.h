// Reads the deployment settings file with Qt's INI reader.
//
// A missing or unreadable file, a file that is no INI file, or a value that is
// not a single text (an unquoted comma makes a list) fails with an Exception
// naming the file.
#pragma once

#include <string>

#include "settings/deployment_settings.h"

namespace ostconvert {

TDeploymentSettings LoadDeploymentSettings(const std::string& path);

}  // namespace ostconvert
