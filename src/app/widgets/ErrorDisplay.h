#pragma once

#include "app/widgets/MessageBoxPrompter.h"
#include "core/shell/Errors.h"
#include "core/shell/Prompter.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <exception>
#include <utility>

namespace keldar::app {

/// The lines a database error shows: one per message of the driver, without the driver's
/// generic "General SQL error." and "Table" lines, and with a message that goes on with
/// " Enter ..." cut just before it.
QStringList databaseErrorLines(const QString &message);

/// The general error display: a database error lists its messages in an error box; any other
/// error shows its message in a plain box. Both have an OK button.
void showError(Prompter &prompter, const std::exception &error);

/// Runs one user action. A silent abort (the user was told already, or chose Cancel) ends it
/// quietly; any other error ends it and reaches the user through the general error display.
/// Returns true when the action ran to its end. No exception leaves this function, so none can
/// cross the event loop.
template <typename Fn> bool runGuarded(Prompter &prompter, Fn &&action)
{
    try {
        std::forward<Fn>(action)();
        return true;
    } catch (const keldar::Aborted &) {
        return false;
    } catch (const std::exception &e) {
        showError(prompter, e);
    } catch (...) {
        showError(prompter, keldar::Error(QStringLiteral("An unexpected error occurred.")));
    }
    return false;
}

/// The prompter that tests put in place of the message boxes of `runGuarded(QWidget *, ...)`
/// (nullptr when there is none).
Prompter *errorPrompterForTests();
/// Replaces the message boxes of `runGuarded(QWidget *, ...)` (nullptr puts them back).
void setErrorPrompterForTests(Prompter *prompter);

/// `runGuarded` with the general error display shown in message boxes over `parent`.
template <typename Fn> bool runGuarded(QWidget *parent, Fn &&action)
{
    MessageBoxPrompter boxes(parent);
    Prompter *replacement = errorPrompterForTests();
    return runGuarded(replacement != nullptr ? *replacement : boxes, std::forward<Fn>(action));
}

} // namespace keldar::app
