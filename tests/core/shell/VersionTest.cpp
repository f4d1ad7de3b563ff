/*
 * Checks that the version texts the shell gives out are derived from the build's KELDAR_VERSION
 * string, and that the model, product and notice texts are fixed.
 */
#include "core/shell/Version.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace keldar::shell;

TEST(Version, textsFollowTheProgramVersion)
{
    const QStringList parts = QStringLiteral(KELDAR_VERSION).split(QLatin1Char('.'));
    ASSERT_GE(parts.size(), 3);
    EXPECT_EQ(guiVersionText(),
              QStringLiteral("Keldar Gui ") + parts.mid(0, 3).join(QLatin1Char('.')));
    EXPECT_EQ(productVersionText(), parts.mid(0, 2).join(QLatin1Char('.')));
    EXPECT_EQ(fileVersionText().count(QLatin1Char('.')), 3);
    EXPECT_TRUE(fileVersionText().startsWith(parts.mid(0, 3).join(QLatin1Char('.'))));
    EXPECT_EQ(modelVersionText(), QStringLiteral("Keldar 2.1.1.F1"));
    EXPECT_EQ(productName(), QStringLiteral("Keldar GUI"));
    EXPECT_FALSE(noticeText().isEmpty());
}
