/*
 * The command line's link to the database module. It supplies a prompter that writes each message
 * to an error stream and always answers with the default button, and the `--path-style` option
 * turned into export settings. It also makes message text fit for a terminal, and opens the
 * database and loads the parameter ranges onto it.
 */
#include "cli/CliDatabase.h"

#include "core/calc/Calculation.h"
#include "core/database/ParameterRanges.h"
#include "core/database/TdmKeldar.h"
#include "core/shell/Paths.h"

#include <ostream>

namespace keldar::cli {

Button StderrPrompter::ask(MessageKind, const QString &text, std::vector<Button>,
                           Button defaultButton)
{
    // The buttons and the message kind are ignored, so nothing here waits for input.
    m_err << m_prefix << terminalText(text).toStdString() << "\n";
    return defaultButton;
}

QCommandLineOption pathStyleOption()
{
    return {QStringLiteral("path-style"),
            QStringLiteral("How file paths are written into the input file: native (\"/\", the "
                           "default here) or windows (\"\\\", lower case)."),
            QStringLiteral("STYLE")};
}

txw::ExportEnvironment exportEnvironmentOf(const CommandContext &context)
{
    txw::ExportEnvironment environment = calc::CalculationSettings::defaultExportEnvironment();
    const QStringList names = {txw::modelPathStyleName(txw::ModelPathStyle::Native),
                               txw::modelPathStyleName(txw::ModelPathStyle::Windows)};
    const QString name = context.choice(QStringLiteral("path-style"), names,
                                        txw::modelPathStyleName(environment.pathStyle));
    // `choice` returns either one of the two names above or the default style's own name, so the
    // lookup is dereferenced without a check.
    environment.pathStyle = *txw::modelPathStyleNamed(name);
    return environment;
}

QString terminalText(QString text)
{
    // The two-character breaks are replaced before lone "\r", so "a\r\nb" becomes "a\nb" and not
    // "a\n\nb".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return escapeControlCharacters(text);
}

std::unique_ptr<db::TdmKeldar> openDatabase(const CommandContext &context, Prompter &prompter)
{
    try {
        return std::make_unique<db::TdmKeldar>(prompter,
                                               db::DatabaseOptions{{}, context.databasePath});
    } catch (const db::DatabaseNotFound &) {
        // Only a missing database gives nullptr; any other exception passes to the caller.
        return nullptr;
    }
}

void loadParameterRanges(db::TdmKeldar &dm)
{
    db::LoadParameterRanges(dm, shell::Paths::forApplication().parameterRangeFilePath());
}

} // namespace keldar::cli
