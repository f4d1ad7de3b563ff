#pragma once

#include <QDialog>
#include <QStringList>
#include <optional>

class QListWidget;

namespace keldar::app {

/// A small list dialog: a title label over a list, OK and Cancel. OK or a double click on an
/// item confirms the selected item. Used as "Select :" (`TfrmSelectAnything`) and as "Select
/// distances" (`TfrmSelectDistances`, label "Distances:").
class TfrmSelectAnything : public QDialog
{
    Q_OBJECT

public:
    TfrmSelectAnything(const QString &caption, const QString &title, const QStringList &items,
                       QWidget *parent = nullptr);

    /// The selected item's index and text; nothing without a selection.
    std::optional<int> selectedIndex() const;
    QString selectedText() const;

private:
    QListWidget *m_list = nullptr;
};

/// "Select :" with `title` over `items`; the confirmed index, or nothing.
std::optional<int> selectAnything(const QString &title, const QStringList &items, QWidget *parent);

/// "Select distances" (or `caption`) over `items`; the confirmed index, or nothing.
std::optional<int> selectDistances(const QStringList &items, const QString &caption,
                                   QWidget *parent);

} // namespace keldar::app
