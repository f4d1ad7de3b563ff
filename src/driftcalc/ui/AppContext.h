#pragma once

#include "driftcalc/model/ResultFiles.h"
#include "driftcalc/model/Situation.h"
#include "driftcalc/ui/Feedback.h"

#include <QString>

#include <filesystem>

class QWidget;

namespace qvr::ui {

/// What the calculator's windows share: the one situation, the result files of the working
/// folder, message sounds and help.
class AppContext
{
public:
    AppContext(const std::filesystem::path &workFolder, Feedback &feedback);

    TSituation situation;
    ResultStore store;
    Messenger messenger;

    const std::filesystem::path &workFolder() const { return m_workFolder; }

    /// Opens the help topic of a help context (2 to 11) as a local HTML page.
    void showHelp(QWidget *parent, int context);

    /// Path of the help page of a context, written into the working folder when it is missing or
    /// outdated. Empty when it cannot be written.
    QString helpPage(int context) const;

private:
    std::filesystem::path m_workFolder;
};

/// Help contexts of the windows.
enum HelpContext : int {
    helpGeneral = 2,
    helpCropList = 5,
    helpCtb = 6,
    helpNl = 7,
    helpFocus = 8,
    helpZone = 9,
    helpNlTables = 10,
    helpFocusTables = 11,
};

/// Working folder for a start: `--workdir DIR` among the arguments, else the QVR_HOME environment
/// variable, else ~/QVR.
std::filesystem::path chooseWorkFolder(const QStringList &arguments);

} // namespace qvr::ui
