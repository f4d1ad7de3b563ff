/*
 * Builds a modal list picker: a label over a QListWidget, with OK and Cancel, where a double click
 * on an item also accepts. selectedIndex reads the list's current row, and selectedText turns that
 * index back into the item's text. selectAnything and selectDistances each build a dialog on the
 * stack and run it through run. run returns an index only when the dialog was accepted.
 */
#include "app/graphs/TfrmSelectAnything.h"
#include "app/widgets/DialogButtons.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace keldar::app {

TfrmSelectAnything::TfrmSelectAnything(const QString &caption, const QString &title,
                                       const QStringList &items, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmSelectAnything"));
    setWindowTitle(caption);
    auto *label = new QLabel(title, this);
    label->setObjectName(QStringLiteral("lblTitle"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lstItems"));
    m_list->addItems(items);
    // Row 0 starts current, so OK confirms the first item without a click; an empty list keeps the
    // current row at -1, and selectedIndex then returns nothing.
    if (!items.isEmpty()) {
        m_list->setCurrentRow(0);
    }
    label->setBuddy(m_list);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    QDialogButtonBox *buttons = okCancelButtons(this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_list, 1);
    layout->addWidget(buttons);
    resize(320, 360);
}

std::optional<int> TfrmSelectAnything::selectedIndex() const
{
    const int row = m_list->currentRow();
    // A list widget keeps "current" and "selected" as separate states, so a current item that is
    // no longer selected counts as no choice.
    if (row < 0 || m_list->currentItem() == nullptr || !m_list->currentItem()->isSelected()) {
        return std::nullopt;
    }
    return row;
}

QString TfrmSelectAnything::selectedText() const
{
    const auto row = selectedIndex();
    return row ? m_list->item(*row)->text() : QString();
}

namespace {

std::optional<int> run(TfrmSelectAnything &dialog)
{
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.selectedIndex();
}

} // namespace

std::optional<int> selectAnything(const QString &title, const QStringList &items, QWidget *parent)
{
    TfrmSelectAnything dialog(QStringLiteral("Select :"), title, items, parent);
    return run(dialog);
}

std::optional<int> selectDistances(const QStringList &items, const QString &caption,
                                   QWidget *parent)
{
    TfrmSelectAnything dialog(caption.isEmpty() ? QStringLiteral("Select distances") : caption,
                              QStringLiteral("Distances:"), items, parent);
    // Only the texts and the object name differ from selectAnything's dialog; an empty caption
    // falls back to "Select distances".
    dialog.setObjectName(QStringLiteral("TfrmSelectDistances"));
    return run(dialog);
}

} // namespace keldar::app
