#include "settings/settings_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>

#include "database/errors.h"

namespace ostconvert {

TDeploymentSettings LoadDeploymentSettings(const std::string& path) {
  const QString file = QString::fromStdString(path);
  const QFileInfo info(file);
  if (!info.exists()) throw Exception("Settings file " + path + " does not exist.");
  if (!info.isFile()) throw Exception("Settings file " + path + " is not a file.");
  {
    QFile probe(file);
    if (!probe.open(QIODevice::ReadOnly)) throw Exception("Settings file " + path + " cannot be read.");
  }
  QSettings settings(file, QSettings::IniFormat);
  if (settings.status() != QSettings::NoError)
    throw Exception("Settings file " + path + " cannot be read as an INI file.");

  return DeploymentSettingsFromValues(
      [&](const std::string& section, const std::string& key) -> std::optional<std::string> {
        const QString name = QString::fromStdString(section + "/" + key);
        if (!settings.contains(name)) return std::nullopt;
        const QVariant value = settings.value(name);
        if (value.typeId() == QMetaType::QStringList)
          throw Exception("Settings file " + path + ": the value of " + section + "/" + key +
                          " is a list; put it in double quotes.");
        return value.toString().toStdString();
      },
      path);
}

}  // namespace ostconvert
