// keldar synth-output KIND --segments N --hours H OUT: writes a synthetic model output file.
#include "cli/Command.h"
#include "core/graphs/SyntheticOutput.h"
#include "core/shell/Numbers.h"

#include <ostream>

namespace keldar::cli {
namespace {

long long positiveNumber(const QString &option, const QString &value)
{
    const auto number = shell::parseInteger(value.toStdString());
    if (!number || *number < 1 || *number > 100'000'000) {
        throw UsageError{option + QLatin1String(" needs a positive whole number, not '") + value +
                         QLatin1Char('\'')};
    }
    return *number;
}

int runSynthOutput(CommandContext &context)
{
    QString kindName;
    QString out;
    graphs::SyntheticOptions options;
    QStringList args = context.args;
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        if (arg == QLatin1String("--segments") || arg == QLatin1String("--hours") ||
            arg == QLatin1String("--seed")) {
            if (args.isEmpty()) {
                throw UsageError{arg + QLatin1String(" needs a value")};
            }
            const long long value = positiveNumber(arg, args.takeFirst());
            if (arg == QLatin1String("--segments")) {
                options.segments = static_cast<int>(value);
            } else if (arg == QLatin1String("--hours")) {
                options.hours = static_cast<int>(value);
            } else {
                options.seed = static_cast<std::uint64_t>(value);
            }
        } else if (arg.startsWith(QLatin1String("--"))) {
            throw UsageError{QLatin1String("unknown option ") + arg};
        } else if (kindName.isEmpty()) {
            kindName = arg;
        } else if (out.isEmpty()) {
            out = arg;
        } else {
            throw UsageError{QStringLiteral("too many arguments")};
        }
    }
    if (kindName.isEmpty() || out.isEmpty()) {
        throw UsageError{QStringLiteral("KIND and OUT are needed")};
    }
    bool sediment = false;
    int fileNumber = 1;
    const auto kind = graphs::syntheticKindOf(kindName, sediment, fileNumber);
    if (!kind) {
        throw UsageError{QLatin1String("unknown kind '") + kindName + QLatin1Char('\'')};
    }
    options.sedimentMeasures = sediment;
    options.fileNumber = fileNumber;
    const qint64 bytes = graphs::writeSyntheticOutput(*kind, out, options);
    context.out << "Wrote " << bytes << " bytes to " << out.toStdString() << "\n";
    return ExitOk;
}

const CommandRegistration registration(
    "synth-output",
    {"synth-output KIND --segments N --hours H [--seed S] OUT",
     "Writes a synthetic model output file for tests and benchmarks. KIND: hyb mfl mob mwa msa "
     "dba db1-db9 cwa cs1-cs9, dat (measured water data) or sdat (measured sediment data).",
     runSynthOutput});

} // namespace
} // namespace keldar::cli
