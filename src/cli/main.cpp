#include "cli/Command.h"
#include "cli/GraphCommand.h"
#include "cli/GraphDrawing.h"
#include "core/shell/PlatformNotices.h"

#include <QCoreApplication>

#include <iostream>
#include <memory>

int main(int argc, char **argv)
{
    // Standard error carries the program's own messages only, also without a runtime folder.
    keldar::shell::installPlatformNoticeFilter();
    QStringList args;
    for (int i = 1; i < argc; ++i) {
        args << QString::fromLocal8Bit(argv[i]);
    }
    std::unique_ptr<QCoreApplication> app;
    QString drawingError;
    const keldar::cli::GraphDrawing *drawing = nullptr;
    if (keldar::cli::needsGuiApplication(args)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen"); // graphs are drawn into files only
        }
        // Without the module the command still writes JSON and reports the missing module
        // for a picture.
        drawing = keldar::cli::graphDrawing(drawingError);
    }
    if (drawing != nullptr) {
        app.reset(drawing->makeApplication(argc, argv));
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("keldar"));
    args = QCoreApplication::arguments();
    args.removeFirst();
    return keldar::cli::runCommandLine(args, std::cout, std::cerr);
}
