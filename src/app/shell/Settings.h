#pragma once

#include <QString>

#include <memory>

class QSettings;

namespace keldar::app {

/// What the windowed program remembers between sessions, one typed accessor per key.
class Settings
{
public:
    /// The user's settings of keldar_gui.
    Settings();
    /// Settings kept in the INI file `path` (tests).
    explicit Settings(const QString &path);
    ~Settings();

    /// How many model runs a calculation runs at once; by default one per core.
    int runsAtOnce() const;
    void setRunsAtOnce(int runs);

    /// Whether input files name other files with Windows paths ("\\" joins, lower case), for a
    /// model that runs on Windows; by default the paths of this system.
    bool windowsPathsInInputFiles() const;
    void setWindowsPathsInInputFiles(bool windows);

    /// The most runs at once the setting offers.
    static int maximumRunsAtOnce();

private:
    std::unique_ptr<QSettings> m_settings;
};

} // namespace keldar::app
