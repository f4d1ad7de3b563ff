#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace keldar::editors {

/// Receives the ranges read from the model's parameter file. A bound left empty keeps whatever
/// the field had; `table`/`field` are database names.
class RangeSink
{
public:
    virtual ~RangeSink() = default;
    virtual void setFieldRange(const QString &table, const QString &field,
                               std::optional<double> minimum, std::optional<double> maximum) = 0;
};

/// Reader of "Param.for", the model's include file that states the allowed minimum and maximum
/// of its inputs. The ranges are converted to the units the database stores and handed to a
/// `RangeSink` (the database module, which refuses values outside them from then on).
class TParameters
{
public:
    /// Opens `fileName`; throws keldar::IoError "File '<path>' not found" when it is missing.
    explicit TParameters(const QString &fileName);

    /// "Param.for" in the program folder.
    static QString defaultFileName(const QString &programFolder);

    /// Reads the range table and sets every range that converts. A row that cannot be read (its
    /// name not on its line, a bound that is not a number, the file ending early) sets nothing
    /// and is reported; the other rows are still set. Returns the reports, one line per row,
    /// empty when the whole file was read.
    QStringList ReadRanges(RangeSink &sink) const;

    /// The reports of `ReadRanges` as one message for the user.
    static QString problemsMessage(const QString &fileName, const QStringList &problems);

    const QString &fileName() const { return m_fileName; }

private:
    QString m_fileName;
    QList<QByteArray> m_lines;
    bool m_lastLineCut = false; ///< the file does not end with a line break
};

} // namespace keldar::editors
