#pragma once

#include "app/widgets/TextPreviewWindow.h"
#include "core/shell/Prompter.h"

#include <QString>
#include <functional>

namespace keldar::app {

/// The file viewer: shows one text file as it will be printed ("File view of: " + path) with
/// print, save-as-text and save-as-PDF.
class FileViewWindow : public TextPreviewWindow
{
    Q_OBJECT

public:
    /// Receives the text of a loaded file (the viewer's text is kept in the database's summary
    /// record, as the report's is).
    using TextStore = std::function<void(const QString &text)>;

    explicit FileViewWindow(Prompter &prompter, QWidget *parent = nullptr);

    void setTextStore(TextStore store) { m_store = std::move(store); }

    /// Loads `path`: when it does not exist, the "not found" warning and false; otherwise the
    /// caption names the file, its text is shown (and stored), and true.
    bool LoadFile(const QString &path);

protected:
    QString suggestedFileName() const override;

private:
    Prompter &m_prompter;
    TextStore m_store;
    QString m_path;
};

/// Shows a text file in the file viewer, modally, when it exists (else the "not found" warning).
void ShowTextFile(const QString &path, QWidget *parent,
                  const FileViewWindow::TextStore &store = {});

} // namespace keldar::app
