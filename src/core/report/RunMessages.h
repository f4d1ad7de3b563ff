#pragma once

#include <QString>
#include <QStringList>

namespace keldar::report {

/// The warnings and errors of a run, read from its error file for the run-status page.
struct RunMessages
{
    QString errorFilePath;     ///< the error file that was read (or looked for)
    bool fileExists = false;   ///< false: the run has not been executed yet
    bool headingFound = false; ///< the file has a "* Warning and error messages" section
    QStringList lines;         ///< every line after that heading, unchanged

    /// What the status page shows when the file exists but lists nothing.
    static QString noMessagesText()
    {
        return QStringLiteral("No warning and error messages found in the error file.");
    }
    /// What the status page shows when there is no error file yet.
    static QString notExecutedText()
    {
        return QStringLiteral("Run not yet executed, so error file not yet available.");
    }
};

/// Reads the lines after the first line whose first five tokens are "*", "Warning", "and",
/// "error", "messages" from `errorFilePath` (Windows-1252). A missing file gives
/// `fileExists` false and no lines. Throws IoError when the file exists but cannot be read.
RunMessages ReadRunMessages(const QString &errorFilePath);

} // namespace keldar::report
