/*
 * Checks project names and asks for a project's name and description. projectNameProblem returns a
 * message for a name with a blank or one that isSafePathComponent rejects, and an empty text when
 * the name can be used. The dialog's accept override runs this check before closing. Callers set
 * the texts and their length limits through setName and setDescription, which replace the
 * constructor's limits of 20 and 50.
 */
#include "app/projects/NameDescriptionDialog.h"

#include "core/shell/Paths.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace keldar::app {

QString projectNameProblem(const QString &name)
{
    // The blank test comes first, so a name with a space gets this message even if it would also
    // fail the folder check.
    if (name.contains(QLatin1Char(' '))) {
        return QStringLiteral("No space allowed in the Name");
    }
    // The name becomes the name of the project's folder.
    if (!name.isEmpty() && !shell::isSafePathComponent(name)) {
        return QStringLiteral("The Name cannot be used as a folder name: it may not be \".\" or "
                              "\"..\", hold '/', '\\', ':' or control characters, or end with a "
                              "blank or a dot.");
    }
    return {};
}

NameDescriptionDialog::NameDescriptionDialog(Prompter &prompter, QWidget *parent)
    : QDialog(parent), m_prompter(prompter)
{
    setObjectName(QStringLiteral("frmNameDescriptionInsert"));
    setWindowTitle(QStringLiteral("Change name and description"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("edtName"));
    m_name->setMaxLength(20);
    m_description = new QLineEdit(this);
    m_description->setObjectName(QStringLiteral("edtDescription"));
    m_description->setMaxLength(50);
    m_description->setMinimumWidth(320);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOk"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &NameDescriptionDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *form = new QFormLayout;
    form->addRow(new QLabel(QStringLiteral("Name :"), this), m_name);
    form->addRow(new QLabel(QStringLiteral("Description :"), this), m_description);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void NameDescriptionDialog::setName(const QString &name, int maxLength)
{
    // The limit is set before the text, so QLineEdit cuts a longer name down to maxLength.
    m_name->setMaxLength(maxLength);
    m_name->setText(name);
}

void NameDescriptionDialog::setDescription(const QString &description, int maxLength)
{
    // The same order applies here: a description longer than maxLength is cut when set.
    m_description->setMaxLength(maxLength);
    m_description->setText(description);
}

void NameDescriptionDialog::accept()
{
    // An empty name is let through: the caller then leaves the new project as it is.
    if (!name().isEmpty()) {
        const QString problem = projectNameProblem(name());
        if (!problem.isEmpty()) {
            m_prompter.tell(MessageKind::Error, problem);
            // Focus returns to the name so the user can correct it at once.
            m_name->setFocus();
            return;
        }
    }
    QDialog::accept();
}

} // namespace keldar::app
