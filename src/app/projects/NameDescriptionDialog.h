#pragma once

#include "core/shell/Prompter.h"

#include <QDialog>
#include <QLineEdit>
#include <QString>

namespace keldar::app {

/// Why a project name cannot be taken, or an empty text when it can: a blank in it gives
/// "No space allowed in the Name"; a name that cannot be a folder name gives its own message.
QString projectNameProblem(const QString &name);

/// Asks for a project's name and description ("Change name and description"). OK with a name
/// that cannot be taken shows why and keeps the dialog open.
class NameDescriptionDialog : public QDialog
{
    Q_OBJECT

public:
    NameDescriptionDialog(Prompter &prompter, QWidget *parent = nullptr);

    void setName(const QString &name, int maxLength);
    void setDescription(const QString &description, int maxLength);
    QString name() const { return m_name->text(); }
    QString description() const { return m_description->text(); }

    void accept() override;

private:
    Prompter &m_prompter;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_description = nullptr;
};

} // namespace keldar::app
