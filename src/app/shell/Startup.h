#pragma once

#include "app/shell/AboutWindow.h"
#include "app/shell/StartupDecision.h"
#include "core/shell/Paths.h"

#include <QApplication>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

namespace keldar::app {

/// True when a program listens on the local socket `name` (answers within `timeoutMs`).
bool isLocalServerListening(const QString &name, int timeoutMs = 200);

/// Whether the Mirle shell's lock file ("Mirle.lck", in any case spelling) lies in the Mirle
/// folder of the program folder `paths` stands for: then the shell started this copy itself.
bool mirleLockFileExists(const shell::Paths &paths);

/// The main window together with everything it works on (the database module, its rules, the
/// prompter), kept alive as long as the program runs; the window goes first.
class MainWindowOwner
{
public:
    virtual ~MainWindowOwner() = default;
    virtual QWidget &window() = 0;
    /// The database file the program works on (told to later copies); empty when unknown.
    virtual QString databasePath() const { return {}; }
};

/// Creates the main window once the splash is up: opens the database named by the options (or
/// found beside the program) and builds the window on it. Returns nullptr, or throws (a silent
/// abort when the user has been told why), when the program cannot work; the start-up then ends
/// with exit code 1.
using MainWindowFactory = std::function<std::unique_ptr<MainWindowOwner>(const StartOptions &)>;

/// Ends the program's event loop once `mainWindow` has been closed for good (its close was
/// accepted, it is no longer shown), also when it was hidden at the time, as while the run browser
/// is open. The program does not quit merely because no window is shown for a moment. `quit`
/// ends the loop (the application's by default).
void quitWhenClosed(QWidget &mainWindow,
                    std::function<void()> quit = [] { QCoreApplication::exit(0); });

/// The start-up of the windowed program, from the command line to the end of its event loop:
/// the options (help, version and wrong arguments are answered on the console, without a
/// display), one copy per user, the Mirle shell's rule, the splash window, the main window.
/// Returns the program's exit code.
int startKeldarGui(int &argc, char **argv, const AboutTexts &texts,
                   const MainWindowFactory &createMainWindow);

} // namespace keldar::app
