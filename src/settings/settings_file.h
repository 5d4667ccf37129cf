// The deployment settings file, ostconvert.conf: one reader for every front end,
// with the same rules on Linux and on Windows.
//
// The rules: a line is blank, a comment (its first non-blank character is ";" or
// "#"), a "[section]" header or "key=value". Blanks (spaces and tabs) around a
// line, a section name, a key and a value are dropped. The value is the rest of
// the line after the first "=", taken as it stands: no comment follows it and
// nothing is escaped. A value that begins with a double quote must end with one,
// and is what stands between them, blanks, quotes, ";" and "#" included; a quote
// anywhere else is a character of the value. Section and key names are compared
// without regard to ASCII case. Only the known sections and keys may appear, each
// key once; anything else stops the reading with an Exception that names the
// file, the line and the offending name (never a value).
#pragma once

#include <string>

#include "settings/deployment_settings.h"

namespace ostconvert {

// The settings that the text of a settings file gives, its defaults and checks
// applied; fileName heads every failure's message. standIns and sources: see
// DeploymentSettingsFromValues.
TDeploymentSettings DeploymentSettingsFromText(const std::string& text, const std::string& fileName,
                                               const TCredentials& standIns = {},
                                               TCredentialSources* sources = nullptr);

// Reads the file through the platform layer (so that a Windows file name works)
// and gives its settings. A missing file, a folder or a file that cannot be read
// fails with an Exception that names the file.
TDeploymentSettings LoadDeploymentSettings(const std::string& path, const TCredentials& standIns = {},
                                           TCredentialSources* sources = nullptr);

}  // namespace ostconvert
