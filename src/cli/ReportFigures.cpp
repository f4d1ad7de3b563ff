/*
 * Reads the figures back from the text lines of a summary report and writes them out as JSON.
 * readReportFigures looks only at lines starting with '*'. It fills the identification fields from
 * "Label : value" lines, and each table heading names a compartment and unit. Later global
 * maximum, PEC and TWAEC rows go to the compartment whose heading came last. reportFiguresJson
 * builds one object from the result with compartmentJson and figureJson. runId is never set by the
 * reader, so callers must fill it in before printing.
 */
#include "cli/ReportFigures.h"

#include "core/shell/Numbers.h"

#include <QJsonArray>

namespace keldar::cli {
namespace {

/// The value after the first ':' of a "*Label : value" line whose label is `label`.
std::optional<QString> labelled(const QString &line, const QString &label)
{
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    // mid(1) drops the leading '*'. "*Crop : Winter cereals" gives label "Crop" and value "Winter
    // cereals". A line with no colon gives nothing, and a value that holds more colons is kept
    // whole.
    if (colon < 0 || line.left(colon).mid(1).trimmed() != label) {
        return std::nullopt;
    }
    return line.mid(colon + 1).trimmed();
}

/// "* PEC   1 day    4.5789E+00 30-Apr-1992-09h00 ..." and the like: words[at] is the value,
/// then the time stamp.
std::optional<ReportFigure> figureRow(const QStringList &words, qsizetype at)
{
    // Both the value word and the time stamp word after it must be present.
    if (words.size() < at + 2) {
        return std::nullopt;
    }
    const std::optional<double> value = shell::parseDouble(words[at]);
    if (!value) {
        return std::nullopt;
    }
    // days stays 0 here, and readReportFigures sets it for PEC and TWAEC rows only.
    return ReportFigure{0, *value, words[at + 1]};
}

QJsonObject figureJson(const ReportFigure &figure)
{
    QJsonObject object{{QStringLiteral("value"), figure.value},
                       {QStringLiteral("time"), figure.time}};
    // The global maximum has days 0, so its object has no "days" key.
    if (figure.days > 0) {
        object.insert(QStringLiteral("days"), figure.days);
    }
    return object;
}

QJsonObject compartmentJson(const CompartmentFigures &figures)
{
    QJsonArray pec, twaec;
    for (const ReportFigure &figure : figures.pec) {
        pec.append(figureJson(figure));
    }
    for (const ReportFigure &figure : figures.twaec) {
        twaec.append(figureJson(figure));
    }
    return {{QStringLiteral("unit"), figures.unit},
            {QStringLiteral("globalMaximum"),
             figures.globalMaximum ? QJsonValue(figureJson(*figures.globalMaximum)) : QJsonValue()},
            {QStringLiteral("PEC"), pec},
            {QStringLiteral("TWAEC"), twaec}};
}

} // namespace

ReportFigures readReportFigures(const QStringList &lines)
{
    ReportFigures figures;
    CompartmentFigures *current = nullptr;
    // Each label points at the field it fills. The isEmpty test below keeps the first non-empty
    // value when a label occurs more than once.
    const std::pair<QString, QString *> labels[] = {
        {QStringLiteral("Project"), &figures.project},
        {QStringLiteral("Location"), &figures.location},
        {QStringLiteral("Crop"), &figures.crop},
        {QStringLiteral("Type of water body"), &figures.waterBody},
        {QStringLiteral("Properties of substance"), &figures.substance},
    };
    for (const QString &line : lines) {
        if (!line.startsWith(QLatin1Char('*'))) {
            continue;
        }
        for (const auto &[label, target] : labels) {
            if (const auto value = labelled(line, label); value && target->isEmpty()) {
                *target = *value;
            }
        }
        // The table headings name their compartment and unit: "... in water layer in µg.L-1",
        // "... in sediment in µg.kg-1 DW".
        const QLatin1String water(" in water layer in "), sediment(" in sediment in ");
        // A heading such as "... in water layer in µg.L-1" makes water current with unit "µg.L-1".
        // The heading line then also goes through the row checks below.
        if (const qsizetype at = line.indexOf(water); at >= 0) {
            current = &figures.water;
            current->unit = line.mid(at + water.size()).trimmed();
        } else if (const qsizetype at2 = line.indexOf(sediment); at2 >= 0) {
            current = &figures.sediment;
            current->unit = line.mid(at2 + sediment.size()).trimmed();
        }
        // Rows before the first compartment heading are ignored.
        if (!current) {
            continue;
        }
        // "* PEC   1 day    4.5789E+00 30-Apr-1992-09h00" splits into PEC, 1, day, 4.5789E+00,
        // 30-Apr-1992-09h00. That gives days 1, the value at index 3 and the time at index 4. A
        // global maximum row has its value at index 2.
        const QStringList words = line.mid(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.size() >= 2 && words[0] == QLatin1String("Global") &&
            words[1] == QLatin1String("maximum")) {
            // A later global maximum row replaces an earlier one. An unreadable one clears it.
            current->globalMaximum = figureRow(words, 2);
        } else if (words.size() >= 3 && (words[0] == QLatin1String("PEC") ||
                                         words[0] == QLatin1String("TWAEC"))) {
            const auto days = shell::parseInteger(words[1].toStdString());
            auto figure = figureRow(words, 3);
            // A row whose window or value does not parse is dropped.
            if (days && figure) {
                figure->days = int(*days);
                (words[0] == QLatin1String("PEC") ? current->pec : current->twaec)
                    .push_back(*figure);
            }
        }
    }
    return figures;
}

QJsonObject reportFiguresJson(const ReportFigures &figures)
{
    return {{QStringLiteral("RunID"), figures.runId},
            {QStringLiteral("project"), figures.project},
            {QStringLiteral("location"), figures.location},
            {QStringLiteral("crop"), figures.crop},
            {QStringLiteral("waterBody"), figures.waterBody},
            {QStringLiteral("substance"), figures.substance},
            {QStringLiteral("water"), compartmentJson(figures.water)},
            {QStringLiteral("sediment"), compartmentJson(figures.sediment)}};
}

} // namespace keldar::cli
