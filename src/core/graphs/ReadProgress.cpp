/*
 * Each thread keeps a stack of progress scopes: constructing one pushes it, destroying it restores
 * the previous scope, and report calls only the innermost callback.
 */
#include "core/graphs/ReadProgress.h"

namespace keldar::graphs {
namespace {

thread_local ReadProgress *current = nullptr;

} // namespace

ReadProgress::ReadProgress(Callback callback)
    : m_callback(std::move(callback)), m_previous(current)
{
    current = this;
}

ReadProgress::~ReadProgress()
{
    current = m_previous;
}

void ReadProgress::report(const QString &path, qint64 done, qint64 total)
{
    // An empty callback never cancels.
    if (current != nullptr && current->m_callback && !current->m_callback(path, done, total)) {
        throw ReadCancelled();
    }
}

} // namespace keldar::graphs
