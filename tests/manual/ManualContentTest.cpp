/*
 * Checks the built manual against the sources and data of both programs. Every window objectName
 * in the UI sources must map to an existing page other than the index. Every local link and
 * picture must resolve, every command listed by each program's --help needs a section and an
 * example, every window caption must appear, and every range row must match Param.for. Sources are
 * scanned as raw text with regular expressions, and minimum counts make sure a scan that finds
 * nothing fails.
 */
#include "app/shell/HelpPages.h"
#include "core/editors/Parameters.h"
#include "driftcalc/ui/AppContext.h"
#include "manual/ContextHelp.h"
#include "manual/ManualPages.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

QString manualFolder()
{
    // Empty when no built manual is found, which SetUp turns into a failure.
    return manual::findManualFolder(QStringLiteral(KELDAR_BIN_DIR));
}

QString readAll(const QString &path)
{
    QFile file(path);
    // An unreadable file yields an empty string, so its windows simply go unseen.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

/// Every source file of the windows of both programs, with its text.
std::map<QString, QString> windowSources()
{
    std::map<QString, QString> sources;
    // Both folders are searched recursively for .cpp files, keyed by full path.
    for (const char *folder : {"/src/app", "/src/driftcalc/ui"}) {
        QDirIterator it(QStringLiteral(KELDAR_SOURCE_DIR) + QLatin1String(folder),
                        {QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            sources[path] = readAll(path);
        }
    }
    return sources;
}

/// The text of every page, joined.
QString wholeManual(const manual::ManualPages &pages)
{
    QString text;
    for (const manual::Page &page : pages.pages()) {
        // A line break separates pages, so a caption cannot match across two joined pages.
        text += page.text + QLatin1Char('\n');
    }
    return text;
}

class Manual : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Failing here stops each test of the fixture before it uses pages.
        ASSERT_FALSE(manualFolder().isEmpty())
            << "no manual in " KELDAR_BIN_DIR "/../share/keldar/help: build the target manual";
    }
    // Built when the fixture is constructed, which happens before SetUp runs.
    manual::ManualPages pages{manualFolder()};
};

TEST_F(Manual, everyWindowOfBothProgramsHasItsOwnPage)
{
    // Window names are the objectNames the windows give themselves: frmX, TfrmX, TFrmX,
    // TCompareX, TGraphX.
    const QRegularExpression windowName(
        QStringLiteral("\"((?:T?frm|TFrm|TCompare|TGraph)[A-Za-z_]+)\""));
    QSet<QString> names;
    for (const auto &[path, text] : windowSources()) {
        QRegularExpressionMatchIterator it = windowName.globalMatch(text);
        while (it.hasNext()) {
            names.insert(it.next().captured(1));
        }
    }
    ASSERT_GT(names.size(), 40); // the scan itself still finds the windows
    // Linear lookup of a window name in one table; empty when the name is absent.
    const auto pageIn = [](const QList<manual::PageOfWindow> &table, const QString &name) {
        for (const manual::PageOfWindow &entry : table) {
            if (name == QLatin1String(entry.window)) {
                return QString::fromLatin1(entry.page);
            }
        }
        return QString();
    };
    for (const QString &name : names) {
        // The keldar table is tried first, then the qvr table.
        QString page = pageIn(keldar::app::helpPagesOfWindows(), name);
        if (page.isEmpty()) {
            page = pageIn(qvr::ui::helpPagesOfWindows(), name);
        }
        EXPECT_FALSE(page.isEmpty()) << name.toStdString() << " has no page of the manual";
        if (!page.isEmpty()) {
            EXPECT_NE(pages.find(page), nullptr)
                << name.toStdString() << " names the missing page " << page.toStdString();
            // The index page does not count as a window's own page.
            EXPECT_NE(page, QLatin1String(manual::indexPage)) << name.toStdString();
        }
    }
    // Each listed help context number must lead to an existing page.
    for (const int context : {2, 5, 6, 7, 8, 9, 10, 11}) {
        EXPECT_NE(pages.find(qvr::ui::helpPageOf(context)), nullptr) << "help context " << context;
    }
}

TEST_F(Manual, everyLinkAndPictureResolvesAndEveryPageIsInTheContents)
{
    const QDir folder(pages.folder());
    QSet<QString> linkedFromIndex;
    int pictures = 0;
    for (const manual::Page &page : pages.pages()) {
        for (const QString &link : manual::markdownLinks(page.text)) {
            // External web and mail links are not checked.
            if (link.startsWith(QStringLiteral("http://")) ||
                link.startsWith(QStringLiteral("https://")) ||
                link.startsWith(QStringLiteral("mailto:"))) {
                continue;
            }
            // The part before "#" is the file; the anchor is ignored.
            const QString target = link.section(QLatin1Char('#'), 0, 0);
            const QString path = folder.filePath(target);
            EXPECT_TRUE(QFileInfo(path).isFile())
                << page.fileName.toStdString() << " links the missing " << link.toStdString();
            // Each PNG must also decode, not just exist.
            if (target.endsWith(QStringLiteral(".png"))) {
                ++pictures;
                QImageReader reader(path);
                EXPECT_FALSE(reader.read().isNull())
                    << page.fileName.toStdString() << ": the picture " << target.toStdString()
                    << " cannot be read: " << reader.errorString().toStdString();
            }
            // Links from the index page make up the table of contents.
            if (page.fileName == QLatin1String(manual::indexPage)) {
                linkedFromIndex.insert(target);
            }
        }
    }
    EXPECT_GE(pictures, 8);
    for (const manual::Page &page : pages.pages()) {
        if (page.fileName != QLatin1String(manual::indexPage)) {
            // Every page other than the index must be reachable from the contents.
            EXPECT_TRUE(linkedFromIndex.contains(page.fileName))
                << page.fileName.toStdString() << " is not in the contents";
        }
    }
}

/// The command names a program's --help lists.
QStringList commandsOf(const QString &program, const QRegularExpression &line)
{
    QProcess process;
    process.start(QStringLiteral(KELDAR_BIN_DIR "/") + program, {QStringLiteral("--help")});
    // Waits up to 30 seconds; a program that does not finish yields no names, which the size
    // checks below then fail.
    if (!process.waitForFinished(30000)) {
        return {};
    }
    const QString help = QString::fromLocal8Bit(process.readAllStandardOutput());
    QStringList names;
    QRegularExpressionMatchIterator it = line.globalMatch(help);
    while (it.hasNext()) {
        const QString name = it.next().captured(1);
        // Duplicates are dropped while the first-seen order is kept.
        if (!names.contains(name)) {
            names << name;
        }
    }
    return names;
}

TEST_F(Manual, everyCommandOfBothCommandLinesHasAWorkedExample)
{
    const manual::Page *page = pages.find(QStringLiteral("command-line.md"));
    ASSERT_NE(page, nullptr);
    // keldar lists "  COMMAND ARGUMENTS" under "Commands:"; qvr-cli "  qvr-cli COMMAND ...".
    const QStringList keldar = commandsOf(
        QStringLiteral("keldar"),
        QRegularExpression(QStringLiteral("^  ([a-z][a-z0-9-]*)\\b"),
                           QRegularExpression::MultilineOption));
    const QStringList qvr = commandsOf(
        QStringLiteral("qvr-cli"),
        QRegularExpression(QStringLiteral("^  qvr-cli ([a-z]+)\\b"),
                           QRegularExpression::MultilineOption));
    ASSERT_GE(keldar.size(), 10);
    ASSERT_GE(qvr.size(), 3);
    for (const auto &[program, names] :
         {std::pair{QStringLiteral("keldar"), keldar}, std::pair{QStringLiteral("qvr-cli"), qvr}}) {
        for (const QString &name : names) {
            // For example, "### `keldar run`" for a keldar command named run.
            const QString heading = QStringLiteral("### `%1 %2`").arg(program, name);
            EXPECT_TRUE(page->text.contains(heading))
                << "command-line.md has no section " << heading.toStdString();
            // An example is a line starting with the program, optionally after "$ " and with a
            // "--database" argument, followed by the command as a whole word.
            const QRegularExpression example(
                QStringLiteral("\\n(?:\\$ )?%1 (?:--database \\S+ )?%2\\b")
                    .arg(QRegularExpression::escape(program), QRegularExpression::escape(name)));
            EXPECT_TRUE(example.match(page->text).hasMatch())
                << "command-line.md has no example of " << program.toStdString() << ' '
                << name.toStdString();
        }
    }
}

TEST_F(Manual, everyWindowCaptionOfBothProgramsAppears)
{
    // Captions as the windows set them: setWindowTitle(QStringLiteral("...")), the caption of an
    // editor's description, and the two texts of a choice between captions.
    const QRegularExpression statement(QStringLiteral(
        "(?:setWindowTitle\\(|spec\\.caption =)([^;]*);"));
    const QRegularExpression literal(QStringLiteral("QStringLiteral\\(\"([^\"]+)\"\\)"));
    const QString manualText = wholeManual(pages);
    int captions = 0;
    for (const auto &[path, text] : windowSources()) {
        QRegularExpressionMatchIterator it = statement.globalMatch(text);
        while (it.hasNext()) {
            const QString code = it.next().captured(1);
            // Titles joined from two literals ("... (FOCUS-like " "scenarios, ...)") are one.
            QString joined = code;
            // Removes a closing quote, line break and opening quote, so that a title split across
            // source lines is matched as one literal.
            joined.replace(QRegularExpression(QStringLiteral("\"\\s*\\n\\s*\"")), QString());
            QRegularExpressionMatchIterator lit = literal.globalMatch(joined);
            while (lit.hasNext()) {
                const QString caption = lit.next().captured(1).trimmed();
                // Captions shorter than four characters are skipped, because they would match
                // almost anywhere.
                if (caption.size() < 4) {
                    continue;
                }
                ++captions;
                EXPECT_TRUE(manualText.contains(caption))
                    << "the caption \"" << caption.toStdString() << "\" of "
                    << QFileInfo(path).fileName().toStdString() << " is not in the manual";
            }
        }
    }
    EXPECT_GE(captions, 30);
}

/// Ranges as the parameter file sets them, by "Table.Column".
class RangeCollector : public keldar::editors::RangeSink
{
public:
    // Keeps the minimum and maximum separately, so a later call with only one bound leaves the
    // other as it was.
    void setFieldRange(const QString &table, const QString &field, std::optional<double> minimum,
                       std::optional<double> maximum) override
    {
        // The first call for a column creates a pair with both bounds empty.
        auto &range = ranges[table + QLatin1Char('.') + field];
        if (minimum) {
            range.first = minimum;
        }
        if (maximum) {
            range.second = maximum;
        }
    }
    std::map<QString, std::pair<std::optional<double>, std::optional<double>>> ranges;
};

TEST_F(Manual, fieldRangesAreThoseOfTheParameterFile)
{
    RangeCollector collector;
    const keldar::editors::TParameters parameters(QStringLiteral(KELDAR_SOURCE_DIR "/data/Param.for"));
    // ReadRanges returns an empty result on success, which must hold before any row is compared.
    ASSERT_TRUE(parameters.ReadRanges(collector).isEmpty());
    // A field row: | label | unit | MIN to MAX | `Table.Column` |
    const QRegularExpression row(QStringLiteral(
        "^\\|[^|\\n]*\\|[^|\\n]*\\|\\s*([^|\\n]*?)\\s*\\|\\s*`([A-Za-z_]+\\.[A-Za-z_0-9]+)`\\s*\\|\\s*$"),
        QRegularExpression::MultilineOption);
    // Both numbers may be signed and may use decimals or exponents, as in "-1.5 to 2E+3".
    const QRegularExpression range(QStringLiteral("^(-?[0-9.Ee+-]+) to (-?[0-9.Ee+-]+)$"));
    int checked = 0;
    for (const manual::Page &page : pages.pages()) {
        QRegularExpressionMatchIterator it = row.globalMatch(page.text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            const QString column = m.captured(2);
            const auto found = collector.ranges.find(column);
            if (found == collector.ranges.end()) {
                continue; // a field the parameter file does not bound ("unique", "no range")
            }
            const auto &[low, high] = found->second;
            // A bounded column must have both a minimum and a maximum.
            ASSERT_TRUE(low && high) << column.toStdString();
            const QRegularExpressionMatch shown = range.match(m.captured(1));
            ASSERT_TRUE(shown.hasMatch())
                << page.fileName.toStdString() << ": " << column.toStdString() << " shows \""
                << m.captured(1).toStdString() << "\", the range is " << *low << " to " << *high;
            // The tolerance is relative above magnitude 1 and absolute below it: 1e-9 for 0.5,
            // 1e-6 for 1000.
            const auto near = [](double a, double b) {
                return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(b));
            };
            EXPECT_TRUE(near(shown.captured(1).toDouble(), *low) &&
                        near(shown.captured(2).toDouble(), *high))
                << page.fileName.toStdString() << ": " << column.toStdString() << " shows "
                << m.captured(1).toStdString() << ", the parameter file says " << *low << " to "
                << *high;
            ++checked;
        }
    }
    // At least 40 rows must have been compared, so that a regex that stops matching fails.
    EXPECT_GE(checked, 40);
}

} // namespace
