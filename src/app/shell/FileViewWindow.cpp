/*
 * Loads one text file through shell::loadFileViewText into the inherited preview, titles the
 * window with the loaded caption and hands the text to an optional store. ShowTextFile wraps this
 * in a modal viewer that opens only when the load succeeds.
 */
#include "app/shell/FileViewWindow.h"

#include "app/widgets/ErrorDisplay.h"
#include "app/widgets/MessageBoxPrompter.h"
#include "core/shell/FileView.h"

#include <QFileInfo>

namespace keldar::app {

FileViewWindow::FileViewWindow(Prompter &prompter, QWidget *parent)
    : TextPreviewWindow(parent), m_prompter(prompter)
{
    setObjectName(QStringLiteral("frmFileView"));
    setWindowTitle(QStringLiteral("File view"));
    resize(444 + 200, 597 + 100);
}

bool FileViewWindow::LoadFile(const QString &path)
{
    const shell::FileViewText file = shell::loadFileViewText(path);
    if (!file.found) {
        m_prompter.tell(MessageKind::Warning, file.message);
        return false;
    }
    // Kept only on success, so a failed load leaves the previous name for suggestedFileName.
    m_path = path;
    setWindowTitle(file.caption);
    if (m_store) {
        m_store(file.text);
    }
    setText(file.text);
    return true;
}

QString FileViewWindow::suggestedFileName() const
{
    // For /data/run.sum.txt this gives run.sum; before any load the base class's name is used.
    return m_path.isEmpty() ? TextPreviewWindow::suggestedFileName()
                            : QFileInfo(m_path).completeBaseName();
}

void ShowTextFile(const QString &path, QWidget *parent, const FileViewWindow::TextStore &store)
{
    MessageBoxPrompter prompter(parent);
    runGuarded(parent, [&] {
        FileViewWindow viewer(prompter, parent);
        viewer.setTextStore(store);
        if (viewer.LoadFile(path)) {
            viewer.exec();
        }
    });
}

} // namespace keldar::app
