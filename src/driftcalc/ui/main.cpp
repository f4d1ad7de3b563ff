#include "driftcalc/ui/AppContext.h"
#include "driftcalc/ui/EntryWindow.h"
#include "driftcalc/ui/Feedback.h"

#include <QApplication>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

constexpr const char *usageText =
    "Usage: QVR [--workdir FOLDER]\n"
    "The ULMO drift calculator: spray drift onto a water body for the CTB drift table, refined\n"
    "NL scenarios and FOCUS-like scenarios, and crop-free zones.\n"
    "\n"
    "  --workdir FOLDER  folder for the result files and the run index (default: $QVR_HOME,\n"
    "                    else ~/QVR)\n"
    "  --help            show this text and end\n"
    "  --version         show the version and end\n"
    "\n"
    "The same calculations without windows: qvr-cli.\n";

constexpr const char *versionText = "QVR 1.1 (ULMO Drift Calculator v1.1)\n";

} // namespace

int main(int argc, char **argv)
{
    // Answered on the console before any window system is touched: no display is needed.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(usageText, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::fputs(versionText, stdout);
            return 0;
        }
    }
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
