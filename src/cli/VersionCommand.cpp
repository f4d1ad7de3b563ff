/*
 * Registers the "version" command, which takes no arguments or options. Its handler prints "keldar
 * " followed by the KELDAR_VERSION macro, joined to it as a string literal at compile time, and
 * returns ExitOk.
 */
#include "cli/Command.h"

#include <ostream>

namespace keldar::cli {
namespace {

const CommandRegistration registration("version",
                                       {QString(),
                                        QStringLiteral("Prints the version of the program."),
                                        {},
                                        [](CommandContext &context) {
                                            context.out << "keldar " KELDAR_VERSION "\n";
                                            return int(ExitOk);
                                        }});

} // namespace
} // namespace keldar::cli
