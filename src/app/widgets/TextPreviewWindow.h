#pragma once

#include "core/shell/Prompter.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>

class QPagedPaintDevice;

namespace keldar::app {

/// The lines of a text whose lines are separated by CR LF (or LF); a final line end gives no
/// extra empty line.
QStringList textLines(const QString &text);

/// Writes `text` as a text file: each line in Windows-1252 followed by CR LF, into a temporary
/// file beside `path` that replaces `path` only when complete. Throws IoError when it cannot be
/// written.
void saveTextFile(const QString &path, const QString &text);

/// Lays `lines` out on A4 pages of `device` (portrait, margins 12.7 mm) in Courier New 10 pt,
/// wrapping long lines at a blank where possible; returns the number of pages.
int printTextPages(QPagedPaintDevice &device, const QStringList &lines);

/// Writes `text` as a PDF file laid out as `printTextPages` does. Throws IoError on failure.
void saveTextAsPdf(const QString &path, const QString &text, const QString &title);

/// A window that shows a text in a fixed-pitch font as it will be printed, and prints it
/// through a print preview, or saves it as a text file or as a PDF file. Closing it ends the
/// preview.
class TextPreviewWindow : public QDialog
{
    Q_OBJECT

public:
    explicit TextPreviewWindow(QWidget *parent = nullptr);

    /// The text shown (lines separated by CR LF as stored).
    void setText(const QString &text);
    const QString &text() const { return m_text; }

    /// The print preview of the text (A4 portrait, margins 12.7 mm, 50 % zoom).
    void printPreview();
    /// Saves the text (Windows-1252, CR LF) or a PDF of it; errors are thrown to the caller.
    void saveText(const QString &path) const;
    void savePdf(const QString &path) const;

protected:
    /// The file name proposed by the save dialogs (without extension).
    virtual QString suggestedFileName() const;

private:
    void askAndSaveText();
    void askAndSavePdf();

    QString m_text;
    QPlainTextEdit *m_view = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_saveText = nullptr;
    QPushButton *m_savePdf = nullptr;
    QPushButton *m_close = nullptr;
};

} // namespace keldar::app
