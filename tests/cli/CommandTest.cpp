#include "cli/Command.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace keldar::cli;

TEST(CommandLine, unknownCommandsAndOptionsAreUsageErrors)
{
    std::ostringstream out, err;
    EXPECT_EQ(runCommandLine({QStringLiteral("no-such-command")}, out, err), ExitUsage);
    EXPECT_NE(err.str().find("unknown command 'no-such-command'"), std::string::npos);
    err.str("");
    EXPECT_EQ(runCommandLine({QStringLiteral("--bogus"), QStringLiteral("version")}, out, err),
              ExitUsage);
    EXPECT_NE(err.str().find("unknown option --bogus"), std::string::npos);
    EXPECT_EQ(runCommandLine({}, out, err), ExitUsage);
}

TEST(CommandLine, versionPrintsTheVersion)
{
    std::ostringstream out, err;
    EXPECT_EQ(runCommandLine({QStringLiteral("version")}, out, err), ExitOk);
    EXPECT_EQ(out.str(), "keldar " KELDAR_VERSION "\n");
    EXPECT_TRUE(err.str().empty());
}
