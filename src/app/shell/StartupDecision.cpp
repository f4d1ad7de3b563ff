#include "app/shell/StartupDecision.h"

namespace keldar::app {

StartAction decideStart(const StartState &state)
{
    if (state.otherCopyRunning) {
        return StartAction::ActivateOtherCopy;
    }
    if (state.mirleRunning) {
        const bool startedByMirle = state.mirleLockFileExists && state.mirleLockFileExists();
        return startedByMirle ? StartAction::Continue : StartAction::RefuseWhileMirleRuns;
    }
    return StartAction::Continue;
}

QString mirleRunningMessage()
{
    return QStringLiteral(
        "MIRLE is already running. First exit MIRLE or start KELDAR from MIRLE shell.");
}

QString mirleServerName()
{
    return QStringLiteral("Mirle_gui");
}

StartOptions parseStartOptions(const QStringList &arguments, const QString &databaseVariable)
{
    StartOptions options;
    if (!databaseVariable.isEmpty()) {
        options.database = databaseVariable;
    }
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            options.showHelp = true;
        } else if (argument == QLatin1String("--version")) {
            options.showVersion = true;
        } else if (argument == QLatin1String("--database")) {
            if (i + 1 >= arguments.size() || arguments[i + 1].isEmpty()) {
                options.error =
                    QStringLiteral("The option --database needs the path of a database file.");
                return options;
            }
            options.database = arguments[++i];
        } else if (argument.startsWith(QLatin1String("--database="))) {
            const QString path = argument.mid(11);
            if (path.isEmpty()) {
                options.error =
                    QStringLiteral("The option --database needs the path of a database file.");
                return options;
            }
            options.database = path;
        } else {
            options.error = QStringLiteral("Unknown argument: %1").arg(argument);
            return options;
        }
    }
    return options;
}

QString startUsage()
{
    return QStringLiteral("Usage: keldar_gui [--database PATH]\n"
                          "\n"
                          "  --database PATH  use this database file instead of the one in the\n"
                          "                   program's Data folder (also: KELDAR_DATABASE)\n"
                          "  --version        show the version and end\n"
                          "  --help           show this text and end\n");
}

} // namespace keldar::app
