#pragma once

#include "driftcalc/model/ResultFiles.h"
#include "driftcalc/model/Situation.h"
#include "driftcalc/ui/Feedback.h"
#include "manual/ContextHelp.h"

#include <QList>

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

    /// Opens the manual on the page of a help context (2 to 11).
    void showHelp(QWidget *parent, int context);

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

/// The manual's page of a help context; the calculator's first page for an unknown context.
QString helpPageOf(int context);

/// Each window of the calculator with its page of the manual (for F1).
const QList<manual::PageOfWindow> &helpPagesOfWindows();

/// Working folder for a start: `--workdir DIR` among the arguments, else the QVR_HOME environment
/// variable, else ~/QVR.
std::filesystem::path chooseWorkFolder(const QStringList &arguments);

} // namespace qvr::ui
