#include "app/shell/FileViewWindow.h"

#include "app/widgets/ErrorDisplay.h"
#include "app/widgets/MessageBoxPrompter.h"
#include "core/shell/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace keldar::app {

QString fileNotFoundMessage(const QString &path)
{
    return QStringLiteral("File: \"") + path + QStringLiteral("\" not found");
}

QString readViewedFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw IoError(QStringLiteral("Cannot read the file '%1': %2")
                          .arg(QDir::toNativeSeparators(path), file.errorString()),
                      path);
    }
    QStringDecoder decoder("windows-1252", QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(file.readAll());
    return textLines(text).join(QStringLiteral("\r\n"));
}

FileViewWindow::FileViewWindow(Prompter &prompter, QWidget *parent)
    : TextPreviewWindow(parent), m_prompter(prompter)
{
    setObjectName(QStringLiteral("frmFileView"));
    setWindowTitle(QStringLiteral("File view"));
    resize(444 + 200, 597 + 100);
}

bool FileViewWindow::LoadFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() || info.isDir()) {
        m_prompter.tell(MessageKind::Warning, fileNotFoundMessage(path));
        return false;
    }
    const QString text = readViewedFile(path);
    m_path = path;
    setWindowTitle(QStringLiteral("File view of: ") + path);
    if (m_store) {
        m_store(text);
    }
    setText(text);
    return true;
}

QString FileViewWindow::suggestedFileName() const
{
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
