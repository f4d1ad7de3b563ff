/*
 * Opens the database with the session's log collecting its messages and, only when that succeeds,
 * installs the editing rules and loads the parameter ranges. It then prints whatever the log
 * gathered. Record commands pass their work to run, which prints log messages not yet shown and
 * turns each record exception into an exit code or a UsageError. m_printed carries over from one
 * flushMessages call to the next, so a message is printed at most once.
 */
#include "cli/RecordSession.h"

#include "cli/CliDatabase.h"
#include "core/database/EditRules.h"
#include "core/database/TdmKeldar.h"
#include "core/records/RunVariation.h"

#include <ostream>

namespace keldar::cli {

RecordSession::RecordSession(CommandContext &context) : m_context(context)
{
    m_dm = openDatabase(context, m_log);
    if (m_dm) {
        // Skipped when the database did not open; isOpen then reports false, and the flush below
        // still shows why.
        m_rules = db::install(*m_dm, m_recycler, m_clock);
        loadParameterRanges(*m_dm);
    }
    flushMessages();
}

RecordSession::~RecordSession() = default;

void RecordSession::flushMessages(const QString &except)
{
    // m_printed advances past a message equal to `except` as well, so that message is dropped for
    // good rather than held back.
    for (; m_printed < m_log.messages.size(); ++m_printed) {
        const QString &text = m_log.messages[m_printed];
        if (text != except) {
            m_context.err << m_context.prefix() << terminalText(text).toStdString() << "\n";
        }
    }
}

int RecordSession::run(const std::function<void()> &work)
{
    try {
        work();
        flushMessages();
        return ExitOk;
    } catch (const records::RecordUsageError &e) {
        flushMessages();
        // Rethrown as the command line's UsageError, so the caller reports it as a usage fault.
        throw UsageError{e.message()};
    } catch (const records::VariationError &e) {
        // The log entry equal to the error's message is skipped, because located() is printed in
        // its place next.
        flushMessages(e.message());
        m_context.err << m_context.prefix() << terminalText(e.located()).toStdString() << "\n";
        // A malformed variation ends with the usage exit code and without the "nothing was made"
        // line.
        if (e.isMalformed()) {
            return ExitUsage;
        }
        m_context.err << m_context.prefix() << "nothing was made\n";
        return ExitRefused;
    } catch (const records::RecordRefused &e) {
        flushMessages(e.message());
        // With field "Rate" and message "must be positive" this prints "Rate: must be positive";
        // an empty field prints the message alone.
        const QString text = e.field().isEmpty() ? e.message() : e.field() + QStringLiteral(": ") + e.message();
        m_context.err << m_context.prefix() << terminalText(text).toStdString()
                      << "\n" << m_context.prefix() << "nothing was changed\n";
        return ExitRefused;
    } catch (const keldar::Aborted &) {
        flushMessages();
        m_context.err << m_context.prefix() << "nothing was changed\n";
        return ExitRefused;
    }
}

const records::RecordKind &kindArgument(const QString &name)
{
    const records::RecordKind *kind = records::findKind(name);
    if (!kind) {
        throw UsageError{QStringLiteral("'%1' is not a kind of record; one of %2")
                             .arg(name, records::kindList())};
    }
    return *kind;
}

} // namespace keldar::cli
