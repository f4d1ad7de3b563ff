#include "app/widgets/ErrorDisplay.h"

#include "core/database/DataSet.h"

#include <algorithm>

namespace keldar::app {

namespace {

Prompter *s_testPrompter = nullptr;

} // namespace

QStringList databaseErrorLines(const QString &message)
{
    QStringList lines;
    const QString text = displayText(message);
    for (const QString &part : text.split(QLatin1Char('\n'))) {
        QString line = part;
        if (line.trimmed().isEmpty() || line == QLatin1String("General SQL error.") ||
            line == QLatin1String("Table")) {
            continue;
        }
        // The driver appends a hint (" Enter ...") after its message; the message ends two
        // characters before that word, so the full stop before the blank goes too.
        const qsizetype enter = line.indexOf(QLatin1String(" Enter"));
        if (enter >= 0) {
            line = line.left(std::max<qsizetype>(0, enter - 1));
        }
        lines.append(line);
    }
    return lines;
}

void showError(Prompter &prompter, const std::exception &error)
{
    if (const auto *dbError = dynamic_cast<const DbError *>(&error)) {
        prompter.tell(MessageKind::Error,
                      databaseErrorLines(dbError->message()).join(QLatin1Char('\n')));
        return;
    }
    if (dynamic_cast<const db::FieldValueError *>(&error) != nullptr) {
        // A value refused for its field is an error the user must see as one.
        prompter.tell(MessageKind::Error, QString::fromStdString(error.what()));
        return;
    }
    QString text = QString::fromStdString(error.what());
    if (const auto *ioError = dynamic_cast<const IoError *>(&error);
        ioError != nullptr && !ioError->path().isEmpty() && !text.contains(ioError->path())) {
        text += QLatin1Char('\n') + ioError->path();
    }
    prompter.tell(MessageKind::Plain, text);
}

Prompter *errorPrompterForTests()
{
    return s_testPrompter;
}

void setErrorPrompterForTests(Prompter *prompter)
{
    s_testPrompter = prompter;
}

} // namespace keldar::app
