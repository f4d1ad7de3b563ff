#include "cli/CliDatabase.h"

#include "core/database/TdmKeldar.h"

#include <ostream>

namespace keldar::cli {

Button StderrPrompter::ask(MessageKind, const QString &text, std::vector<Button>,
                           Button defaultButton)
{
    m_err << m_prefix << terminalText(text).toStdString() << "\n";
    return defaultButton;
}

QString terminalText(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

std::unique_ptr<db::TdmKeldar> openDatabase(const CommandContext &context, Prompter &prompter)
{
    try {
        return std::make_unique<db::TdmKeldar>(prompter,
                                               db::DatabaseOptions{{}, context.databasePath});
    } catch (const db::DatabaseNotFound &) {
        return nullptr;
    }
}

} // namespace keldar::cli
