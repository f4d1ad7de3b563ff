#pragma once

#include "RunBrowserFixture.h"
#include "WidgetHelpers.h"
#include "app/editors/CodeNameDialog.h"
#include "app/widgets/ErrorDisplay.h"

#include <QLineEdit>

namespace keldar::test {

/// The scenario editors' tables as the run browser has them open, standing on the ditch run;
/// errors the editors show go to the scripted prompter.
class EditorFixture : public RunBrowserFixture
{
protected:
    void SetUp() override
    {
        RunBrowserFixture::SetUp();
        app::setErrorPrompterForTests(&prompter);
        db::DataSet &r = runs();
        dm->openRunsOfProject(r, 1);
        ASSERT_TRUE(r.locate(QStringLiteral("RunID"), QStringLiteral("000000001")));
    }
    void TearDown() override
    {
        app::setErrorPrompterForTests(nullptr);
        RunBrowserFixture::TearDown();
    }

    /// Fills in the next code-and-name dialog and presses OK (or Cancel).
    static void answerDialog(const QString &code, const QString &name, bool ok = true)
    {
        onNextModal<app::CodeNameDialog>([code, name, ok](app::CodeNameDialog &dialog) {
            dialog.findChild<QLineEdit *>(QStringLiteral("edtCode"))->setText(code);
            dialog.findChild<QLineEdit *>(QStringLiteral("edtName"))->setText(name);
            ok ? dialog.accept() : dialog.reject();
        });
    }
    /// Types `text` into the edit and leaves it.
    static void type(QWidget &window, const QString &edit, const QString &text)
    {
        auto *line = child<QLineEdit>(window, edit);
        line->setText(text);
        emit line->editingFinished();
    }
};

} // namespace keldar::test
