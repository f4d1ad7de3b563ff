/*
 * Builds the context that all the calculator's windows share, and maps help contexts and window
 * object names to pages of the manual. Every window holds one AppContext reference and uses it to
 * reach the situation, the result store and the messenger. showHelp finds a page with helpPageOf
 * and reports a failed opening through the messenger. chooseWorkFolder picks the working folder
 * from the start arguments first, then the environment, then the home folder.
 */
#include "driftcalc/ui/AppContext.h"

#include <QDir>
#include <QStringList>

namespace qvr::ui {

namespace {

struct HelpTopic
{
    int context;
    const char *page;
};

// The manual's page of each help context.
constexpr HelpTopic helpTopics[] = {
    {helpGeneral, "qvr.md"},       {helpCropList, "qvr-tables.md"},
    {helpCtb, "qvr-ctb.md"},       {helpNl, "qvr-nl.md"},
    {helpFocus, "qvr-focus.md"},   {helpZone, "qvr-crop-free-zone.md"},
    {helpNlTables, "qvr-tables.md"}, {helpFocusTables, "qvr-tables.md"},
};

} // namespace

AppContext::AppContext(const std::filesystem::path &workFolder, Feedback &feedback)
    : store(workFolder)
    , messenger(feedback)
    , m_workFolder(workFolder)
{
}

QString helpPageOf(int context)
{
    // This is a linear search where the first matching row wins. Several contexts share a page:
    // helpCropList (5) and helpNlTables (10) both give "qvr-tables.md".
    for (const HelpTopic &t : helpTopics) {
        if (t.context == context)
            return QString::fromLatin1(t.page);
    }
    // Any context not in the table falls back to the calculator's first page. For example, 3 gives
    // "qvr.md".
    return QStringLiteral("qvr.md");
}

const QList<manual::PageOfWindow> &helpPagesOfWindows()
{
    // The table is built on the first call and kept for the life of the program, so the returned
    // reference stays valid. Its keys are window object names, such as "frmCTB" set by CtbWindow.
    static const QList<manual::PageOfWindow> table = {
        {"frmHelp", "help-window.md"},          {"frmEntry", "qvr.md"},
        {"frmCTB", "qvr-ctb.md"},               {"frmNLdrift", "qvr-nl.md"},
        {"frmFocus", "qvr-focus.md"},           {"frmCalcZone", "qvr-crop-free-zone.md"},
        {"frmTablesNL", "qvr-tables.md"},       {"frmTabFCS", "qvr-tables.md"},
    };
    return table;
}

void AppContext::showHelp(QWidget *parent, int context)
{
    // An empty returned text means the page opened. A non-empty text is shown as an error box with
    // no beep.
    const QString message = manual::openManualPage(helpPageOf(context));
    if (!message.isEmpty())
        messenger.show(parent, Message{Severity::Error, message.toStdString(), false});
}

std::filesystem::path chooseWorkFolder(const QStringList &arguments)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        // A bare "--workdir" at the end of the list has no value, so it is skipped and the search
        // goes on.
        if (arg == QStringLiteral("--workdir") && i + 1 < arguments.size())
            return std::filesystem::path(arguments.at(i + 1).toStdString());
        if (arg.startsWith(QStringLiteral("--workdir=")))
            return std::filesystem::path(arg.mid(10).toStdString());
    }
    const QByteArray home = qgetenv("QVR_HOME");
    // If QVR_HOME is unset or empty, the folder falls back to QVR under the user's home folder.
    if (!home.isEmpty())
        return std::filesystem::path(home.toStdString());
    return std::filesystem::path(QDir::homePath().toStdString()) / "QVR";
}

} // namespace qvr::ui
