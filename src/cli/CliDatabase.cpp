#include "cli/CliDatabase.h"

#include "core/database/TdmKeldar.h"

#include <ostream>

namespace keldar::cli {

Button StderrPrompter::ask(MessageKind, const QString &text, std::vector<Button>,
                           Button defaultButton)
{
    m_err << m_prefix << text.toStdString() << "\n";
    return defaultButton;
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
