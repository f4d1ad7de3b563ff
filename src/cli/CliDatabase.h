#pragma once

#include "cli/Command.h"
#include "core/shell/Prompter.h"
#include "core/txw/TKeldarExportFiles.h"

#include <iosfwd>
#include <memory>
#include <string>

namespace keldar::db {
class TdmKeldar;
}

namespace keldar::cli {

/// The command line's prompter: every message goes to standard error (after `prefix`), every
/// question takes its default answer.
class StderrPrompter : public Prompter
{
public:
    explicit StderrPrompter(std::ostream &err, std::string prefix = {})
        : m_err(err), m_prefix(std::move(prefix))
    {
    }
    Button ask(MessageKind kind, const QString &text, std::vector<Button> buttons,
               Button defaultButton) override;

private:
    std::ostream &m_err;
    std::string m_prefix;
};

/// A message for the terminal: the line breaks of the message boxes ("\r\n", "\n\r") become
/// plain line feeds, other control characters are escaped (escapeControlCharacters).
QString terminalText(QString text);

/// `--path-style native|windows` of the commands that write input files.
QCommandLineOption pathStyleOption();

/// The export settings of the command line: the default ones with the path style chosen.
txw::ExportEnvironment exportEnvironmentOf(const CommandContext &context);

/// Opens the database module on the database of the command line (--database, KELDAR_DATABASE,
/// or the usual search). Nothing when there is no database; the messages have been shown then.
std::unique_ptr<db::TdmKeldar> openDatabase(const CommandContext &context, Prompter &prompter);

/// Puts the ranges of the model's parameter file (beside the program, else the installed one) on
/// the module, as the windows do, so that a run with a stored value outside them is refused
/// before its input file is written. A missing or unreadable file is reported through the
/// module's prompter; the columns' own ranges still hold then.
void loadParameterRanges(db::TdmKeldar &dm);

} // namespace keldar::cli
