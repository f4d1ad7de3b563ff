// `keldar focus-drift`: the FOCUS drift calculation of the drift window for one crop, water
// body, number of applications and rate, with the reference data of the database.

#include "cli/CliDatabase.h"
#include "cli/Command.h"
#include "core/database/TdmKeldar.h"
#include "core/drift/DriftFormat.h"
#include "core/drift/FocusDriftModel.h"
#include "core/drift/TdmFocusDriftData.h"
#include "core/shell/Numbers.h"
#include "core/shell/Prompter.h"

#include <QRegularExpression>

#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>

namespace keldar::cli {
namespace {

/// The choices of the window's input group, from the command line.
struct DriftArguments
{
    QString crop;
    QString waterBody;
    int applications = 0;
    QString rate;
    QString mitigation = drift::FocusDriftModel::focusValuesItem();
    bool json = false;
};

DriftArguments parseArguments(const CommandContext &context)
{
    DriftArguments parsed;
    const auto given = [&context](const char *name) -> std::optional<QString> {
        const QString option = QString::fromLatin1(name);
        return context.isSet(option) ? std::optional(context.value(option)) : std::nullopt;
    };
    const std::optional<QString> crop = given("crop"), water = given("waterbody"),
                                 applications = given("applications"), rate = given("rate");
    parsed.json = context.isSet(QStringLiteral("json"));
    if (const auto mitigation = given("mitigation")) {
        parsed.mitigation = *mitigation;
    }
    if (!crop || !water || !applications || !rate) {
        throw UsageError{
            QStringLiteral("--crop, --waterbody, --applications and --rate are needed")};
    }
    const auto number = shell::parseInteger(applications->trimmed().toStdString());
    if (!number || *number < 1) {
        throw UsageError{QStringLiteral("--applications needs a whole number of 1 or more, not '") +
                         *applications + QStringLiteral("'")};
    }
    if (!rate->trimmed().isEmpty() && !drift::readDriftNumber(*rate)) {
        throw UsageError{QStringLiteral("--rate needs a number in g ai/ha (with '.' as decimal "
                                        "point), not '") +
                         *rate + QStringLiteral("'")};
    }
    parsed.crop = *crop;
    parsed.waterBody = *water;
    parsed.applications = int(std::min<long long>(*number, 8));
    parsed.rate = *rate;
    return parsed;
}

/// The choice controls of the window; every other field is an output.
bool isChoice(const QString &control)
{
    return control.startsWith(QLatin1String("cmb")) || control == QLatin1String("edtRate");
}

/// The output fields as the window shows them, in window order. The bank-to-water distance is
/// hidden (empty) while a mitigation distance is chosen.
std::vector<std::pair<QString, QString>> shownOutputs(const drift::FocusDriftModel &model)
{
    std::vector<std::pair<QString, QString>> outputs;
    for (const auto &[control, text] : model.fields()) {
        if (isChoice(control)) {
            continue;
        }
        const bool hidden =
            control == QLatin1String("edtDistance") && !model.isBankDistanceVisible();
        outputs.emplace_back(control, hidden ? QString() : text);
    }
    return outputs;
}

/// `text` as a JSON string literal (UTF-8 in the output).
QString jsonString(const QString &text)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\')) {
            quoted += QLatin1Char('\\');
            quoted += c;
        } else if (c.unicode() < 0x20) {
            quoted += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
        } else {
            quoted += c;
        }
    }
    return quoted + QLatin1Char('"');
}

/// The shown text as a JSON value: a number when the text is one (written with exactly the digits
/// the window shows), else a string ("8 or more", or "" for a field left empty).
QString jsonValue(const QString &text)
{
    static const QRegularExpression number(
        QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]+)?([eE][+-]?[0-9]+)?$"));
    return number.match(text).hasMatch() ? text : jsonString(text);
}

QString listed(const QStringList &items)
{
    return items.join(QStringLiteral(", "));
}

int calculateDrift(CommandContext &context)
{
    const DriftArguments args = parseArguments(context);
    StderrPrompter prompter(context.err, context.prefix());
    const std::unique_ptr<db::TdmKeldar> dm = openDatabase(context, prompter);
    if (!dm) {
        return int(ExitError); // the messages are on standard error already
    }
    drift::TdmFocusDriftData data(*dm);
    drift::FocusDriftModel model(data);
    model.activate();

    const auto fail = [&context](const QString &message) {
        context.err << "keldar focus-drift: " << message.toStdString() << "\n";
        return int(ExitError);
    };
    if (!model.selectCrop(args.crop)) {
        QStringList codes;
        for (const auto &crop : data.cropList()) {
            codes << crop.cropCode;
        }
        return fail(QStringLiteral("unknown crop '%1'. Crops: %2").arg(args.crop, listed(codes)));
    }
    if (!model.selectWaterBody(args.waterBody)) {
        return fail(QStringLiteral("unknown water body '%1'. Water bodies: %2")
                        .arg(args.waterBody, listed(model.waterBodyCodes())));
    }
    if (!model.selectMitigation(args.mitigation)) {
        return fail(QStringLiteral("unknown mitigation '%1'. Choices: %2")
                        .arg(args.mitigation, listed(model.mitigationItems())));
    }
    if (!model.setNumberIndex(args.applications - 1)) {
        context.err << "keldar focus-drift: note: crop '" << args.crop.toStdString()
                    << "' is in drift class 7, which is always calculated for 1 application\n";
    }
    model.setRate(args.rate);

    const auto outputs = shownOutputs(model);
    if (args.json) {
        context.out << "{\n";
        for (std::size_t i = 0; i < outputs.size(); ++i) {
            context.out << "  " << jsonString(outputs[i].first).toStdString() << ": "
                        << jsonValue(outputs[i].second).toStdString()
                        << (i + 1 < outputs.size() ? ",\n" : "\n");
        }
        context.out << "}\n";
    } else {
        for (const auto &[control, text] : outputs) {
            context.out << control.toStdString() << ": " << text.toStdString() << "\n";
        }
    }
    // Why fields are empty (no width, no depth, no regression row, ...).
    for (const QString &message : model.messages()) {
        context.err << "keldar focus-drift: " << message.toStdString() << "\n";
    }
    // A result the command was asked for and could not give is an error: the mean deposition,
    // and with a rate the loading and the concentration.
    const auto shown = [&outputs](const char *control) {
        for (const auto &[name, text] : outputs) {
            if (name == QLatin1String(control)) {
                return !text.isEmpty();
            }
        }
        return false;
    };
    const bool complete =
        shown("edtDrift3") &&
        (args.rate.trimmed().isEmpty() || (shown("edtMassLoading") && shown("edtConcentration")));
    return int(complete ? ExitOk : ExitError);
}

const CommandRegistration focusDriftRegistration(
    "focus-drift",
    {QString(),
     QStringLiteral("Calculates the FOCUS spray drift onto a water body as the drift window does "
                    "(N of 8 or more: \"8 or more\"; rate in g ai/ha; mitigation \"FOCUS "
                    "values\" or a distance of the database's list) and prints the window's output "
                    "fields by control name. --crop, --waterbody, --applications and --rate are "
                    "needed."),
     {{QStringLiteral("crop"), QStringLiteral("The crop code."), QStringLiteral("CROPCODE")},
      {QStringLiteral("waterbody"), QStringLiteral("The water body."), QStringLiteral("CODE")},
      {QStringLiteral("applications"), QStringLiteral("The number of applications."),
       QStringLiteral("N")},
      {QStringLiteral("rate"), QStringLiteral("The rate in g ai/ha."), QStringLiteral("R")},
      {QStringLiteral("mitigation"),
       QStringLiteral("\"FOCUS values\" (the default) or a mitigation distance."),
       QStringLiteral("TEXT")},
      jsonOption(QStringLiteral("the output fields"))},
     calculateDrift});

} // namespace
} // namespace keldar::cli
