#include "driftcalc/ui/AppContext.h"
#include "driftcalc/ui/EntryWindow.h"
#include "driftcalc/ui/Feedback.h"

#include <QApplication>

#include <filesystem>
#include <system_error>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QVR"));
    QApplication::setApplicationDisplayName(QStringLiteral("ULMO drift calculator"));

    const std::filesystem::path folder = qvr::ui::chooseWorkFolder(QApplication::arguments());
    std::error_code ignored;
    // A folder that cannot be created shows up as a run index that cannot be written.
    std::filesystem::create_directories(folder, ignored);

    // F1 opens the manual on the page of the window in use.
    manual::ContextHelp contextHelp(qvr::ui::helpPagesOfWindows());
    qvr::ui::QtFeedback feedback;
    qvr::ui::AppContext context(folder, feedback);
    qvr::ui::EntryWindow entry(context);
    entry.show();
    return QApplication::exec();
}
