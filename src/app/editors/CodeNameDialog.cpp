/*
 * Builds the code-and-name dialog: two labelled line edits stacked in one grid column above OK and
 * Cancel, at a fixed size. setCode and setName set each edit's maximum length, relabel it and cut
 * the proposal to that length; code and name cut the text again when it is read.
 */
#include "app/editors/CodeNameDialog.h"
#include "app/widgets/DialogButtons.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace keldar::app {

namespace {

// A maximum of zero or less means no cut.
QString cut(const QString &text, int maxLength)
{
    return maxLength > 0 ? text.left(maxLength) : text;
}

} // namespace

// E.g. ("Name", 40) gives "Name (40) :" and ("Code", 0) gives "Code :".
QString codeNameLabel(const QString &text, int maxLength)
{
    if (maxLength <= 0) {
        return text + QStringLiteral(" :");
    }
    return text + QStringLiteral(" (") + QString::number(maxLength) + QStringLiteral(") :");
}

CodeNameDialog::CodeNameDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmCodeNameInsert"));
    setWindowTitle(QStringLiteral("Insert"));
    m_codeLabel = new QLabel(QStringLiteral("Code"), this);
    m_codeLabel->setObjectName(QStringLiteral("lblCode"));
    m_nameLabel = new QLabel(QStringLiteral("Name"), this);
    m_nameLabel->setObjectName(QStringLiteral("lblName"));
    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("edtCode"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("edtName"));
    m_name->setMinimumWidth(260);
    m_codeLabel->setBuddy(m_code);
    m_nameLabel->setBuddy(m_name);
    QDialogButtonBox *buttons = okCancelButtons(this);

    auto *layout = new QGridLayout(this);
    layout->addWidget(m_codeLabel, 0, 0);
    layout->addWidget(m_code, 1, 0);
    layout->addWidget(m_nameLabel, 2, 0);
    layout->addWidget(m_name, 3, 0);
    layout->addWidget(buttons, 4, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CodeNameDialog::setCode(const QString &proposal, int maxLength)
{
    // Without a maximum the edit gets 32767, the usual QLineEdit default.
    m_code->setMaxLength(maxLength > 0 ? maxLength : 32767);
    m_codeLabel->setText(codeNameLabel(QStringLiteral("Code"), maxLength));
    m_code->setText(cut(proposal, maxLength));
    // The proposal is selected so that typing replaces it.
    m_code->selectAll();
}

void CodeNameDialog::setName(const QString &proposal, int maxLength)
{
    m_name->setMaxLength(maxLength > 0 ? maxLength : 32767);
    m_nameLabel->setText(codeNameLabel(QStringLiteral("Name"), maxLength));
    m_name->setText(cut(proposal, maxLength));
}

QString CodeNameDialog::code() const
{
    // Cuts at the edit's own maximum, 32767 when none was given.
    return cut(m_code->text(), m_code->maxLength());
}

QString CodeNameDialog::name() const
{
    return cut(m_name->text(), m_name->maxLength());
}

} // namespace keldar::app
