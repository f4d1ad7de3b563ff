/*
 * Wraps one QSettings, either the user's native store or an INI file, with a typed getter and
 * setter for each key; the setters write through at once with sync.
 */
#include "app/shell/Settings.h"

#include <QSettings>
#include <QThread>

#include <algorithm>

namespace keldar::app {

namespace {

const QString runsAtOnceKey = QStringLiteral("calculation/runsAtOnce");
const QString windowsPathsKey = QStringLiteral("export/windowsPaths");

} // namespace

Settings::Settings()
    : m_settings(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                             QStringLiteral("Keldar"),
                                             QStringLiteral("keldar_gui")))
{
}

Settings::Settings(const QString &path)
    : m_settings(std::make_unique<QSettings>(path, QSettings::IniFormat))
{
}

// Defined here, where QSettings is a complete type, because the unique_ptr's deleter needs it.
Settings::~Settings() = default;

int Settings::maximumRunsAtOnce()
{
    return 256;
}

int Settings::runsAtOnce() const
{
    bool ok = false;
    const int runs = m_settings->value(runsAtOnceKey).toInt(&ok);
    // A missing, non-numeric or below-1 value falls back to the core count, never less than 1; a
    // stored 1000 reads back as 256.
    if (!ok || runs < 1) {
        return std::max(1, QThread::idealThreadCount());
    }
    return std::min(runs, maximumRunsAtOnce());
}

void Settings::setRunsAtOnce(int runs)
{
    // 0 is stored as 1, and 300 as 256.
    m_settings->setValue(runsAtOnceKey, std::clamp(runs, 1, maximumRunsAtOnce()));
    m_settings->sync();
}

bool Settings::windowsPathsInInputFiles() const
{
    return m_settings->value(windowsPathsKey, false).toBool();
}

void Settings::setWindowsPathsInInputFiles(bool windows)
{
    m_settings->setValue(windowsPathsKey, windows);
    m_settings->sync();
}

} // namespace keldar::app
