/*
 * Starts the external drift calculator from this program and reports each outcome through the
 * Prompter. startDriftCalculator first checks that the program exists, then shows the warning from
 * driftCalculatorWarning, makes the working folder ~/QVR and runs the program through the
 * ProcessRunner. It waits until the calculator ends.
 */
#include "app/drift/DriftCalculatorStart.h"

#include "core/shell/Paths.h"
#include "core/shell/ProcessRunner.h"
#include "core/shell/Prompter.h"

#include <QCoreApplication>
#include <QDir>

namespace keldar::app {

QString driftCalculatorWarning()
{
    return QStringLiteral(" The ULMO drfit calculator is not a FOCUS tool, \n\r but was developed "
                          "for registration in the Netherlands ");
}

bool startDriftCalculator(Prompter &prompter, shell::ProcessRunner &runner,
                          const shell::Paths &paths)
{
    const std::optional<QString> program = paths.driftCalculatorExe();
    if (!program) {
        prompter.tell(MessageKind::Error, shell::fileMissingMessage(paths.driftCalculatorProgram()));
        return false;
    }
    prompter.tell(MessageKind::Warning, driftCalculatorWarning());
    // The calculator writes its files into its working folder, which must be writable.
    const QString workingFolder = QDir::home().filePath(QStringLiteral("QVR"));
    QDir().mkpath(workingFolder);
    shell::ProcessRequest request;
    request.program = *program;
    request.workingFolder = workingFolder;
    request.lowestPriority = false;
    // The callback processes pending events for up to 100 ms each time it is called, which keeps
    // this program's windows repainting while the calculator runs.
    const shell::ProcessResult result = runner.runProgramAndWait(
        request, [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 100); });
    // A program that was found but could not be started gives this message and false; a program
    // that started returns true whatever its exit.
    if (!result.started) {
        prompter.tell(MessageKind::Plain, QStringLiteral("Ulmo drift calculator not found"));
    }
    return result.started;
}

} // namespace keldar::app
