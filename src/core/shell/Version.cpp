/*
 * Builds the version and name texts from the build's dotted version number, padded to four parts
 * so that each text can take a fixed number of leading parts.
 */
#include "core/shell/Version.h"

#include <QStringList>

namespace keldar::shell {
namespace {

/// The program version split into its numeric parts, padded with zeros to four parts.
QStringList versionParts()
{
    // Example: "2.4.2" becomes 2, 4, 2, 0; parts beyond the fourth are kept, but no text here uses
    // them.
    QStringList parts = QStringLiteral(KELDAR_VERSION).split(QLatin1Char('.'));
    while (parts.size() < 4) {
        parts.append(QStringLiteral("0"));
    }
    return parts;
}

} // namespace

QString guiVersionText()
{
    return QStringLiteral("Keldar Gui ") + versionParts().mid(0, 3).join(QLatin1Char('.'));
}

QString modelVersionText()
{
    return QStringLiteral("Keldar 2.1.1.F1");
}

QString noticeText()
{
    return QStringLiteral(
        "Keldar surface-water front end, built and maintained by the Keldar team.");
}

QString fileVersionText()
{
    return versionParts().mid(0, 4).join(QLatin1Char('.'));
}

QString productVersionText()
{
    return versionParts().mid(0, 2).join(QLatin1Char('.'));
}

QString productName()
{
    return QStringLiteral("Keldar GUI");
}

} // namespace keldar::shell
