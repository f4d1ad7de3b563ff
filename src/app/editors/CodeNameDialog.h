#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;

namespace keldar::app {

/// The code-and-name dialog of the scenario editors (TfrmCodeNameInsert, caption "Insert"): two
/// edits under "Code" and "Name" whose labels show their maximum length ("Code (20) :"). The
/// texts are cut to those lengths when shown and again when read.
class CodeNameDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CodeNameDialog(QWidget *parent = nullptr);

    /// Maximum lengths (0: none) and proposals; the labels and texts follow at once.
    void setCode(const QString &proposal, int maxLength);
    void setName(const QString &proposal, int maxLength);
    QString code() const;
    QString name() const;

private:
    QLabel *m_codeLabel = nullptr;
    QLabel *m_nameLabel = nullptr;
    QLineEdit *m_code = nullptr;
    QLineEdit *m_name = nullptr;
};

/// "Code (20) :" for a label "Code" and a maximum of 20; the bare label and " :" without one.
QString codeNameLabel(const QString &text, int maxLength);

} // namespace keldar::app
