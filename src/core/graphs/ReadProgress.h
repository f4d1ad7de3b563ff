#pragma once

#include "core/shell/Errors.h"

#include <QString>
#include <QtGlobal>
#include <functional>

namespace keldar::graphs {

/// The reading of output files was cancelled by the user.
class ReadCancelled : public keldar::Aborted
{
public:
    const char *what() const noexcept override { return "Reading cancelled"; }
};

/// Tells whoever shows progress how far the reading of a model output table has come, and lets
/// them cancel it. While an object lives, the table readers of this thread call its callback every
/// few thousand lines with the file and the bytes read of its total; a callback that returns false
/// cancels the read, which then throws ReadCancelled. Scopes nest; without one nothing is
/// reported.
class ReadProgress
{
public:
    using Callback = std::function<bool(const QString &path, qint64 done, qint64 total)>;

    explicit ReadProgress(Callback callback);
    ~ReadProgress();
    ReadProgress(const ReadProgress &) = delete;
    ReadProgress &operator=(const ReadProgress &) = delete;

    /// Called by the readers. Throws ReadCancelled when the callback says stop.
    static void report(const QString &path, qint64 done, qint64 total);

    /// Data lines between two reports.
    static constexpr int linesPerReport = 4096;

private:
    Callback m_callback;
    ReadProgress *m_previous;
};

} // namespace keldar::graphs
