// keldar synth-output KIND --segments N --hours H OUT: writes a synthetic model output file.
#include "cli/Command.h"
#include "core/graphs/SyntheticOutput.h"
#include "core/shell/Numbers.h"

#include <ostream>

namespace keldar::cli {
namespace {

// Parses the option's text with shell::parseInteger and accepts only whole numbers from 1 to
// 100,000,000; anything else, including text that does not parse, raises a UsageError that names
// the option and quotes the text as given. For example, "--hours" with "0" is refused, and "24"
// returns 24. The upper bound keeps every accepted value inside the int range the caller casts to.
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
    const QString kindName = context.args[0];
    const QString out = context.args[1];
    graphs::SyntheticOptions options;
    // Only options given on the command line replace the SyntheticOptions defaults. The seed goes
    // through the same positive check, so a seed of 0 cannot be asked for. A bad number is
    // reported before the kind is looked up.
    for (const char *name : {"segments", "hours", "seed"}) {
        const QString option = QString::fromLatin1(name);
        if (!context.isSet(option)) {
            continue;
        }
        const long long value = positiveNumber(QStringLiteral("--") + option, context.value(option));
        if (option == QLatin1String("segments")) {
            options.segments = static_cast<int>(value);
        } else if (option == QLatin1String("hours")) {
            options.hours = static_cast<int>(value);
        } else {
            options.seed = static_cast<std::uint64_t>(value);
        }
    }
    bool sediment = false;
    int fileNumber = 1;
    // syntheticKindOf also reports, through the two variables passed by reference, whether the
    // kind holds sediment measures and which file number it stands for. Both are copied into the
    // options only after the kind is known to be valid.
    const auto kind = graphs::syntheticKindOf(kindName, sediment, fileNumber);
    if (!kind) {
        throw UsageError{QLatin1String("unknown kind '") + kindName + QLatin1Char('\'')};
    }
    options.sedimentMeasures = sediment;
    options.fileNumber = fileNumber;
    // The returned byte count is what the summary line reports.
    const qint64 bytes = graphs::writeSyntheticOutput(*kind, out, options);
    context.out << "Wrote " << bytes << " bytes to " << out.toStdString() << "\n";
    return ExitOk;
}

// Registered at static initialisation, with the usage text, the help text, the three value options
// and the handler.
const CommandRegistration registration(
    "synth-output",
    {QStringLiteral("KIND OUT"),
     QStringLiteral("Writes a synthetic model output file for tests and benchmarks. KIND: hyb mfl "
                    "mob mwa msa dba db1-db9 cwa cs1-cs9, dat (measured water data) or sdat "
                    "(measured sediment data)."),
     {{QStringLiteral("segments"), QStringLiteral("Number of segments."), QStringLiteral("N")},
      {QStringLiteral("hours"), QStringLiteral("Number of hours."), QStringLiteral("H")},
      {QStringLiteral("seed"), QStringLiteral("Seed of the random values."), QStringLiteral("S")}},
     runSynthOutput});

} // namespace
} // namespace keldar::cli
