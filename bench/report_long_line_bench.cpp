// Summary report on a summary file with one very long line: the time should grow with the size
// of the file, not with its size times the number of searches. Prints the time of the report
// beside the time of splitting the same text into lines once.
//
//   report_long_line_bench SUMMARY_FILE [MEGABYTES]     (default 8)

#include "core/report/SummaryReportBuilder.h"
#include "core/shell/TextFiles.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <exception>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: report_long_line_bench SUMMARY_FILE [MEGABYTES]\n");
        return 2;
    }
    try {
        const int megabytes = args.size() > 2 ? args[2].toInt() : 8;
        QStringList lines =
            keldar::shell::readTextLines(args[1], keldar::shell::TextEncoding::Windows1252);
        lines.insert(lines.size() / 2,
                     QStringLiteral("x ") + QString(megabytes << 20, QLatin1Char('7')));
        QElapsedTimer clock;
        clock.start();
        qsizetype characters = 0;
        for (const QString &line : lines) {
            characters += line.split(QLatin1Char(' ')).size();
        }
        const qint64 splitMs = clock.restart();
        keldar::report::ReportRunInfo run;
        run.runId = QStringLiteral("12");
        const keldar::report::SummaryReport report =
            keldar::report::SummaryReportBuilder::buildFromLines(lines, run);
        const qint64 reportMs = clock.elapsed();
        std::printf("line of %d MB: report %lld ms (ok=%d), one split of every line %lld ms (%lld "
                    "tokens)\n",
                    megabytes, static_cast<long long>(reportMs), report.ok ? 1 : 0,
                    static_cast<long long>(splitMs), static_cast<long long>(characters));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
