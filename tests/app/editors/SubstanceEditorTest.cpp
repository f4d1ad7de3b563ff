/*
 * Tests the substance editor and the sorption helpers it uses. The helpers pair each sorption edit
 * with its partner column; they multiply by 1.724 in one direction, divide by it in the other, and
 * pull a partner that lands just outside its range onto the bound. The SubstanceEditors fixture
 * adds row counts, accessors for the substance and macro data sets, and makeStandard, which turns
 * a substance into a locked one with SubSource 3. The tests cover the partner coupling, refusals
 * for locked and standard substances, insert and copy with their macro rows (including rollback
 * when the macro write fails), the sorption choice, Focus projects, opening from the run browser,
 * and delete refusals.
 */
#include "app/editors/SubstanceEditor.h"

#include "core/database/DataSet.h"
#include "core/database/EditRules.h"
#include "core/editors/Sorption.h"
#include "editors/EditorFixture.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <optional>

using keldar::Button;
using keldar::app::CodeNameDialog;
using keldar::app::NavButton;
using keldar::app::SubstanceEditor;
using keldar::editors::SorptionEdit;
using keldar::test::child;
using keldar::test::onNextModal;

namespace {

class SubstanceEditors : public keldar::test::EditorFixture
{
protected:
    // The table name is joined into the SQL as is, so callers pass only fixed table names.
    int count(const QString &table)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
    }
    keldar::db::DataSet &substances() { return dm->dataSet(QStringLiteral("tblSubstances")); }
    keldar::db::DataSet &macro() { return dm->dataSet(QStringLiteral("tblSubstance_Macro")); }
    /// A substance of the shell's (not this program's), locked as the standard ones are.
    void makeStandard(const QString &code)
    {
        // SubSource 3 plus Locked marks a standard substance; new substances and copies get
        // SubSource 4, as the tests below expect.
        exec(QStringLiteral(
                 "UPDATE Substances SET SubSource = 3, Locked = 1 WHERE SubstanceCode = ?"),
             {code});
        substances().refresh();
    }
};

} // namespace

// couplingFor names the partner's data set and column: Kom in tblSubstances pairs with Koc in
// tblSubstance_Macro, and the reverse. coupledValue multiplies when going from Kom to Koc (100
// gives 172.4) and divides in the other direction (1724 gives 1000).
TEST(Sorption, couplesEachKomWithItsKoc)
{
    using keldar::editors::couplingFor;
    EXPECT_EQ(couplingFor(SorptionEdit::KomSus).column, QStringLiteral("KocSus"));
    EXPECT_EQ(couplingFor(SorptionEdit::KocSed).column, QStringLiteral("KomSed"));
    EXPECT_EQ(couplingFor(SorptionEdit::Kom).dataSet, QStringLiteral("tblSubstance_Macro"));
    EXPECT_EQ(couplingFor(SorptionEdit::KocMacro).dataSet, QStringLiteral("tblSubstances"));
    EXPECT_EQ(couplingFor(SorptionEdit::KocMacro).column, QStringLiteral("Kom"));
    EXPECT_EQ(keldar::editors::coupledValue(SorptionEdit::KomSed, 100), 172.4);
    EXPECT_EQ(keldar::editors::coupledValue(SorptionEdit::KocSus, 1724), 1000);
    // A partner a rounding error outside its range is the bound; further out it stays.
    using keldar::editors::snapToRange;
    // 517.2 / 1.724 lands on 300 only up to floating-point rounding, and the result is snapped to
    // exactly 300. 300.1 and -1e-20 are returned unchanged, and with no bounds 5000 passes through
    // as is.
    EXPECT_EQ(snapToRange(517.2 / 1.724, 0.0, 300.0), 300.0);
    EXPECT_EQ(snapToRange(300.1, 0.0, 300.0), 300.1);
    EXPECT_EQ(snapToRange(-1e-20, 0.0, 300.0), -1e-20);
    EXPECT_EQ(snapToRange(5000, std::nullopt, std::nullopt), 5000);
}

// The editor opens on the run's substance, KELDARIN, on the General page; the code field cannot be
// edited. The diffusion shown comes from the macro row.
TEST_F(SubstanceEditors, opensOnTheRunsSubstanceWithItsSorptionPanel)
{
    SubstanceEditor editor(*dm, prompter);
    editor.show();
    EXPECT_EQ(editor.objectName(), QStringLiteral("TfrmSubstance"));
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Keldar - Substance"));
    EXPECT_EQ(substances().text(QStringLiteral("SubstanceCode")), QStringLiteral("KELDARIN"));
    EXPECT_EQ(editor.pages().currentIndex(), 0);
    EXPECT_EQ(editor.pages().tabText(0), QStringLiteral("General"));
    EXPECT_EQ(editor.pages().tabText(1), QStringLiteral("Sorption"));
    EXPECT_EQ(editor.pages().tabText(2), QStringLiteral("Transformation"));
    EXPECT_TRUE(editor.pages().widget(1)->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(editor, QStringLiteral("dbeSubstanceCode"))->isEnabled());
    EXPECT_EQ(child<QLineEdit>(editor, QStringLiteral("dbeDiffusion_Macro"))->text().toDouble(),
              4.3E-05);
    EXPECT_TRUE(editor.copyButton().isEnabled());
    editor.pages().setCurrentIndex(1);
    // Keldarin has general sorption.
    EXPECT_TRUE(child<QRadioButton>(editor, QStringLiteral("rbnGeneral"))->isChecked());
    EXPECT_TRUE(child<QWidget>(editor, QStringLiteral("pnlGeneral"))->isVisible());
    EXPECT_FALSE(child<QWidget>(editor, QStringLiteral("pnlDetailed"))->isVisible());
    // Moving to 1_sw, which uses detailed sorption, swaps the radio button and the visible panel.
    ASSERT_TRUE(editor.locateCode(QStringLiteral("1_sw")));
    EXPECT_TRUE(child<QRadioButton>(editor, QStringLiteral("rbnDetailed"))->isChecked());
    EXPECT_TRUE(child<QWidget>(editor, QStringLiteral("pnlDetailed"))->isVisible());
    EXPECT_FALSE(child<QWidget>(editor, QStringLiteral("pnlGeneral"))->isVisible());
}

TEST_F(SubstanceEditors, leavingAKomOrKocEditSetsItsPartnerOnce)
{
    // left and partner hold the expected stored values; nullopt means the value before the edit,
    // through value_or.
    struct Case
    {
        const char *edit;
        const char *typed;
        const char *leftTable;
        const char *leftColumn;
        const char *partnerTable;
        const char *partnerColumn;
        std::optional<double> left;    ///< stored in the left field afterwards; none: unchanged
        std::optional<double> partner; ///< none: unchanged
        std::vector<QString> messages;
    };
    // The partner is always computed with the same expression the code is expected to use; for
    // example, KomSus 12.7 gives KocSus 12.7 * 1.724, and the typed 12.7 is kept as typed.
    const std::vector<Case> cases{
        {"dbeKomSed", "100", "tblSubstances", "KomSed", "tblSubstances", "KocSed", 100, 172.4, {}},
        {"dbeKocSus", "1724", "tblSubstances", "KocSus", "tblSubstances", "KomSus", 1724, 1000, {}},
        {"dbeKom", "50", "tblSubstances", "Kom", "tblSubstance_Macro", "Koc", 50, 86.2, {}},
        {"dbeKoc_Macro",
         "172.4",
         "tblSubstance_Macro",
         "Koc",
         "tblSubstances",
         "Kom",
         172.4,
         100,
         {}},
        // No feedback: the value typed stays as typed, even where x * 1.724 / 1.724 is not x.
        {"dbeKomSus",
         "12.7",
         "tblSubstances",
         "KomSus",
         "tblSubstances",
         "KocSus",
         12.7,
         12.7 * 1.724,
         {}},
        {"dbeKoc_Macro",
         "58.1",
         "tblSubstance_Macro",
         "Koc",
         "tblSubstances",
         "Kom",
         58.1,
         58.1 / 1.724,
         {}},
        // Refused: not a number, or outside the range; the partner stays as it was.
        {"dbeKomSed",
         "abc",
         "tblSubstances",
         "KomSed",
         "tblSubstances",
         "KocSed",
         std::nullopt,
         std::nullopt,
         {QStringLiteral("'abc' is not a valid floating point value")}},
        {"dbeKocSed",
         "5000",
         "tblSubstances",
         "KocSed",
         "tblSubstances",
         "KomSed",
         std::nullopt,
         std::nullopt,
         {QStringLiteral("5000 is not a valid value for field 'KocSed'. The allowed range is 0 "
                         "to 1724")}},
        {"dbeKomSus",
         "1001",
         "tblSubstances",
         "KomSus",
         "tblSubstances",
         "KocSus",
         std::nullopt,
         std::nullopt,
         {QStringLiteral("1001 is not a valid value for field 'KomSus'. The allowed range is 0 "
                         "to 1000")}},
    };
    // The ranges a range file of Kom 0 to 1 m3/kg gives.
    dm->setRange(QStringLiteral("Substances"), QStringLiteral("KomSed"), 0, 1000);
    dm->setRange(QStringLiteral("Substances"), QStringLiteral("KocSed"), 0, 1724);
    dm->setRange(QStringLiteral("Substances"), QStringLiteral("KomSus"), 0, 1000);
    dm->setRange(QStringLiteral("Substances"), QStringLiteral("KocSus"), 0, 1724);
    SubstanceEditor editor(*dm, prompter);
    editor.show();
    // Opens the Sorption page so the edits are shown and can take input.
    editor.pages().setCurrentIndex(1);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.edit) + " " + c.typed);
        prompter.shown.clear();
        keldar::db::DataSet &left = dm->dataSet(QString::fromLatin1(c.leftTable));
        keldar::db::DataSet &partner = dm->dataSet(QString::fromLatin1(c.partnerTable));
        // Reads the values before each case, so a refused case can be checked against what was
        // stored before.
        const double leftBefore = left.number(QString::fromLatin1(c.leftColumn));
        const double partnerBefore = partner.number(QString::fromLatin1(c.partnerColumn));
        type(editor, QString::fromLatin1(c.edit), QString::fromLatin1(c.typed));
        EXPECT_EQ(prompter.texts(), c.messages);
        EXPECT_EQ(left.number(QString::fromLatin1(c.leftColumn)), c.left.value_or(leftBefore));
        EXPECT_EQ(partner.number(QString::fromLatin1(c.partnerColumn)),
                  c.partner.value_or(partnerBefore));
        EXPECT_EQ(child<QLineEdit>(editor, QString::fromLatin1(c.edit))->text().toDouble(),
                  c.left.value_or(leftBefore))
            << "the edit shows what is stored";
        // Cancel drops the edit, so every case starts from the same stored values; the ASSERTs
        // make sure nothing is left in edit mode.
        editor.navigator().press(NavButton::Cancel);
        ASSERT_FALSE(substances().isEditing());
        ASSERT_FALSE(macro().isEditing());
    }
}

// Typing the KocSus bound, 517.2, gives a partner of 300 once snapped, so the pair stays within
// range without any message.
TEST_F(SubstanceEditors, aPartnerAtTheEdgeOfItsRangeKeepsThePairTogether)
{
    dm->setRange(QStringLiteral("Substances"), QStringLiteral("KomSus"), 0, 300);
    dm->setRange(QStringLiteral("Substances"), QStringLiteral("KocSus"), 0, 300 * 1.724);
    SubstanceEditor editor(*dm, prompter);
    editor.show();
    type(editor, QStringLiteral("dbeKocSus"), QStringLiteral("517.2"));
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_EQ(substances().number(QStringLiteral("KomSus")), 300);
    EXPECT_EQ(substances().number(QStringLiteral("KocSus")), 517.2);
}

// Each locked substance gives exactly one message, KocSed keeps its value, KomSed stays at its
// fixture value of 58, and no edit stays open.
TEST_F(SubstanceEditors, aLockedOrStandardSubstanceMovesNoPartner)
{
    exec(QStringLiteral("UPDATE Substances SET Locked = 1 WHERE SubstanceCode = 'KELDARIN'"));
    makeStandard(QStringLiteral("1_sw"));
    SubstanceEditor editor(*dm, prompter);
    editor.show();
    for (const char *code : {"KELDARIN", "1_sw"}) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(editor.locateCode(QString::fromLatin1(code)));
        prompter.shown.clear();
        const double koc = substances().number(QStringLiteral("KocSed"));
        type(editor, QStringLiteral("dbeKomSed"), QStringLiteral("77"));
        ASSERT_EQ(prompter.shown.size(), 1U);
        EXPECT_EQ(substances().number(QStringLiteral("KocSed")), koc);
        EXPECT_EQ(substances().number(QStringLiteral("KomSed")), 58);
        EXPECT_FALSE(substances().isEditing());
    }
    // The list is cleared on each pass, so only the 1_sw message remains here.
    EXPECT_EQ(prompter.texts().front(), keldar::db::messages::substanceLocked);
}

TEST_F(SubstanceEditors, aNewSubstanceGetsTheDefaultsAndItsMacroRow)
{
    SubstanceEditor editor(*dm, prompter);
    editor.show();
    // answerDialog supplies the code and name for the dialog that Insert opens.
    answerDialog(QStringLiteral("Sub9"), QStringLiteral("Sub nine"));
    ASSERT_TRUE(editor.navigator().press(NavButton::Insert));
    EXPECT_TRUE(prompter.shown.empty());
    // These are the defaults a new row must carry, checked one column at a time in the database.
    const std::vector<std::pair<const char *, QVariant>> expected{
        {"Name", QStringLiteral("Sub nine")},
        {"IsParent", 0},
        {"DetailedSorption", 1},
        {"MolEntVap", 95000.0},
        {"MolEntSlb", 27000.0},
        {"ExpFre", 0.9},
        {"ConLiqRef", 1.0},
        {"ExpFreSus", 0.9},
        {"ConLiqRefSus", 1.0},
        {"ExpFreSed", 0.9},
        {"ConLiqRefSed", 1.0},
        {"KsorMph", 0.0},
        {"MolEntTra", 54000.0},
        {"Locked", 0},
        {"SubSource", 4},
    };
    for (const auto &[column, value] : expected) {
        // The column name is put into the SQL with arg; the names come only from the list above.
        EXPECT_EQ(scalar(QStringLiteral("SELECT %1 FROM Substances WHERE SubstanceCode = 'Sub9'")
                             .arg(QLatin1String(column))),
                  value)
            << column;
    }
    // Insert also writes a macro row with the default diffusion.
    EXPECT_EQ(scalar(QStringLiteral("SELECT diffusion FROM Substance_Macro WHERE SubstanceCode = "
                                    "'Sub9'")),
              QVariant(4.3E-05));
    EXPECT_EQ(substances().text(QStringLiteral("SubstanceCode")), QStringLiteral("Sub9"));
    // The DetailedSorption default of 1 checks the Detailed radio button.
    EXPECT_TRUE(child<QRadioButton>(editor, QStringLiteral("rbnDetailed"))->isChecked());
    EXPECT_TRUE(dm->state().guardsActive());
}

TEST_F(SubstanceEditors, aRefusedSubstanceInsertLeavesEverythingAsItWas)
{
    struct Case
    {
        const char *code;
        const char *name;
        bool ok;
        std::size_t messages;
    };
    // An empty code or name gives the zero-length message, a cancelled dialog gives no message,
    // and "keldarin" is refused even though it differs in case from KELDARIN.
    const std::vector<Case> cases{{"", "no code", true, 1},
                                  {"Sub10", "", true, 1},
                                  {"Sub10", "cancelled", false, 0},
                                  {"keldarin", "again", true, 1}};
    SubstanceEditor editor(*dm, prompter);
    editor.show();
    const int rows = count(QStringLiteral("Substances"));
    const int macroRows = count(QStringLiteral("Substance_Macro"));
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.code) + "/" + c.name);
        prompter.shown.clear();
        answerDialog(QString::fromLatin1(c.code), QString::fromLatin1(c.name), c.ok);
        editor.insertSubstance();
        ASSERT_EQ(prompter.shown.size(), c.messages);
        // The duplicate case must fail with a message other than the zero-length one.
        if (c.messages == 1 && c.ok && *c.code != 0 && *c.name != 0) {
            EXPECT_NE(prompter.shown[0].text,
                      QStringLiteral("Substance Code or Name cannot be zero length"));
        } else if (c.messages == 1) {
            EXPECT_EQ(prompter.shown[0].text,
                      QStringLiteral("Substance Code or Name cannot be zero length"));
        }
        // Each refusal leaves both tables, the current substance and the edit state as they were.
        EXPECT_EQ(count(QStringLiteral("Substances")), rows);
        EXPECT_EQ(count(QStringLiteral("Substance_Macro")), macroRows);
        EXPECT_EQ(substances().text(QStringLiteral("SubstanceCode")), QStringLiteral("KELDARIN"));
        EXPECT_FALSE(substances().isEditing());
        EXPECT_FALSE(macro().isEditing());
    }
    // A MACRO row that cannot be written takes the substance back with it.
    exec(QStringLiteral("CREATE TRIGGER noMacro BEFORE INSERT ON Substance_Macro BEGIN SELECT "
                        "RAISE(ABORT, 'disk full'); END"));
    prompter.shown.clear();
    answerDialog(QStringLiteral("Sub11"), QStringLiteral("eleven"));
    editor.insertSubstance();
    ASSERT_EQ(prompter.shown.size(), 1U);
    EXPECT_TRUE(prompter.shown[0].text.contains(QStringLiteral("disk full")));
    EXPECT_EQ(count(QStringLiteral("Substances")), rows);
    EXPECT_TRUE(dm->state().guardsActive());
}

// Copying a standard substance proposes "c_1_KELDARIN" and "c_Keldarin". The copy gets SubSource
// 4, Locked 0, the source's values and its own macro row, and becomes current and editable.
TEST_F(SubstanceEditors, aCopyOfAStandardSubstanceIsThisProgramsOwnWithItsMacroRow)
{
    makeStandard(QStringLiteral("KELDARIN"));
    SubstanceEditor editor(*dm, prompter);
    editor.show();
    onNextModal<CodeNameDialog>([](CodeNameDialog &dialog) {
        EXPECT_EQ(dialog.code(), QStringLiteral("c_1_KELDARIN"));
        EXPECT_EQ(dialog.name(), QStringLiteral("c_Keldarin"));
        dialog.accept();
    });
    editor.copyButton().click();
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT Name || '|' || SubSource || '|' || Locked || '|' || "
                                    "KocSed FROM Substances WHERE SubstanceCode = 'c_1_KELDARIN'")),
              QVariant(QStringLiteral("c_Keldarin|4|0|100.0")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Koc || '|' || vap || '|' || diffusion FROM "
                                    "Substance_Macro WHERE SubstanceCode = 'c_1_KELDARIN'")),
              QVariant(QStringLiteral("100.0|1.0e-05|4.3e-05")));
    EXPECT_EQ(substances().text(QStringLiteral("SubstanceCode")), QStringLiteral("c_1_KELDARIN"));

    // The copy can be changed.
    type(editor, QStringLiteral("dbeMolMass"), QStringLiteral("250"));
    EXPECT_TRUE(prompter.shown.empty());
    prompter.script({Button::Yes});
    // Closing with an unsaved change asks the save question, and Yes stores the molar mass.
    editor.reject();
    EXPECT_EQ(scalar(QStringLiteral("SELECT MolMass FROM Substances WHERE SubstanceCode = "
                                    "'c_1_KELDARIN'")),
              QVariant(250.0));
}

// A cancelled dialog shows nothing, an empty name shows the zero-length message, and a failed
// macro insert shows an Error containing the trigger's text. In every case the row count and the
// current substance stay the same.
TEST_F(SubstanceEditors, aFailedOrCancelledCopyWritesNothing)
{
    SubstanceEditor editor(*dm, prompter);
    editor.show();
    const int rows = count(QStringLiteral("Substances"));
    answerDialog(QStringLiteral("c_1_KELDARIN"), QStringLiteral("copy"), false);
    editor.copySubstance();
    EXPECT_TRUE(prompter.shown.empty());
    answerDialog(QStringLiteral("c_1_KELDARIN"), QString());
    editor.copySubstance();
    EXPECT_EQ(prompter.texts(),
              std::vector<QString>{QStringLiteral("Substance Code or Name cannot be zero length")});
    exec(QStringLiteral("CREATE TRIGGER noMacro BEFORE INSERT ON Substance_Macro BEGIN SELECT "
                        "RAISE(ABORT, 'disk full'); END"));
    prompter.shown.clear();
    answerDialog(QStringLiteral("c_1_KELDARIN"), QStringLiteral("copy"));
    editor.copySubstance();
    ASSERT_EQ(prompter.shown.size(), 1U) << prompter.texts().front().toStdString();
    EXPECT_EQ(prompter.shown[0].kind, keldar::MessageKind::Error);
    EXPECT_TRUE(prompter.shown[0].text.contains(QStringLiteral("disk full")));
    EXPECT_EQ(count(QStringLiteral("Substances")), rows);
    EXPECT_EQ(substances().text(QStringLiteral("SubstanceCode")), QStringLiteral("KELDARIN"));
}

// On KELDARIN the sorption choice is stored on Post. On the standard 1_sw the choice is refused,
// and the radio button and panel go back to detailed.
TEST_F(SubstanceEditors, theSorptionChoiceIsStoredOrReturnsWhenRefused)
{
    makeStandard(QStringLiteral("1_sw"));
    SubstanceEditor editor(*dm, prompter);
    editor.show();
    editor.pages().setCurrentIndex(1);
    auto *detailed = child<QRadioButton>(editor, QStringLiteral("rbnDetailed"));
    auto *general = child<QRadioButton>(editor, QStringLiteral("rbnGeneral"));
    // Keldarin: general, changed to detailed.
    detailed->click();
    // Clicking the radio button sets the field before Post, and the panels follow at once.
    EXPECT_TRUE(substances().boolean(QStringLiteral("DetailedSorption")));
    EXPECT_TRUE(child<QWidget>(editor, QStringLiteral("pnlDetailed"))->isVisible());
    EXPECT_FALSE(child<QWidget>(editor, QStringLiteral("pnlGeneral"))->isVisible());
    prompter.script({Button::Yes});
    ASSERT_TRUE(editor.navigator().press(NavButton::Post));
    EXPECT_EQ(scalar(QStringLiteral("SELECT DetailedSorption FROM Substances WHERE SubstanceCode "
                                    "= 'KELDARIN'")),
              QVariant(1));

    // A standard substance keeps its choice.
    ASSERT_TRUE(editor.locateCode(QStringLiteral("1_sw")));
    prompter.shown.clear();
    general->click();
    EXPECT_EQ(prompter.texts(), std::vector<QString>{keldar::db::messages::substanceLocked});
    EXPECT_TRUE(detailed->isChecked());
    EXPECT_FALSE(general->isChecked());
    EXPECT_TRUE(child<QWidget>(editor, QStringLiteral("pnlDetailed"))->isVisible());
    EXPECT_FALSE(substances().isEditing());
}

TEST_F(SubstanceEditors, aFocusProjectShowsThePagesButTheyCannotBeUsed)
{
    // In a Focus project every page is disabled, copy is disabled and Insert and Delete are
    // hidden; only browsing is left.
    exec(QStringLiteral("UPDATE KeldarMap SET Focus = 1"));
    dm->dataSet(QStringLiteral("tblKeldarMap")).refresh();
    SubstanceEditor editor(*dm, prompter);
    editor.show();
    for (int page = 0; page < editor.pages().count(); ++page) {
        EXPECT_FALSE(editor.pages().widget(page)->isEnabled()) << page;
    }
    EXPECT_FALSE(editor.copyButton().isEnabled());
    EXPECT_FALSE(editor.navigator().isButtonVisible(NavButton::Insert));
    EXPECT_FALSE(editor.navigator().isButtonVisible(NavButton::Delete));
    EXPECT_TRUE(editor.navigator().isButtonVisible(NavButton::First));
    EXPECT_TRUE(editor.navigator().isButtonVisible(NavButton::Last));
}

TEST_F(SubstanceEditors, theRunBrowserOpensTheEditorAndShowsItsNewSubstances)
{
    // The runs data set is closed so openWindow can open it again in its own way.
    runs().close();
    keldar::app::TfrmMain &browser = openWindow();
    prompter.shown.clear();
    auto *button = child<QPushButton>(browser, QStringLiteral("btnSubstances"));
    auto *menu = browser.findChild<QAction *>(QStringLiteral("mniSubstance"));
    ASSERT_TRUE(button->isEnabled());
    ASSERT_TRUE(menu->isEnabled());
    // Runs inside the modal editor, which adds NEWSUB and closes.
    onNextModal<SubstanceEditor>([](SubstanceEditor &editor) {
        answerDialog(QStringLiteral("NEWSUB"), QStringLiteral("New substance"));
        editor.insertSubstance();
        editor.reject();
    });
    button->click();
    auto *list = child<QComboBox>(browser, QStringLiteral("cbSubstances"));
    // The browser's list shows the new substance, while the run keeps Keldarin.
    EXPECT_NE(list->findText(QStringLiteral("New substance")), -1);
    EXPECT_EQ(list->currentText(), QStringLiteral("Keldarin")) << "the run keeps its substance";
    EXPECT_EQ(runs().text(QStringLiteral("RunID")), QStringLiteral("000000001"));

    bool opened = false;
    onNextModal<SubstanceEditor>([&opened](SubstanceEditor &editor) {
        opened = true;
        editor.reject();
    });
    // The menu entry opens the same editor, with no messages.
    menu->trigger();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(SubstanceEditors, aSubstanceInUseOrOfTheShellIsNotDeleted)
{
    makeStandard(QStringLiteral("1_sw"));
    SubstanceEditor editor(*dm, prompter);
    editor.show();
    const int rows = count(QStringLiteral("Substances"));
    // KELDARIN is asked about, then refused as in use. 1_sw is refused as locked before any
    // question is asked.
    const std::vector<std::pair<const char *, std::vector<QString>>> cases{
        {"KELDARIN", {keldar::db::messages::deleteQuestion, keldar::db::messages::substanceInUse}},
        {"1_sw", {keldar::db::messages::substanceLocked}},
    };
    for (const auto &[code, messages] : cases) {
        ASSERT_TRUE(editor.locateCode(QString::fromLatin1(code)));
        prompter.shown.clear();
        prompter.script({Button::Yes});
        editor.navigator().press(NavButton::Delete);
        EXPECT_EQ(prompter.texts(), messages) << code;
        EXPECT_EQ(count(QStringLiteral("Substances")), rows) << code;
        // The macro count is compared with the Substances count, which assumes both tables hold
        // the same number of rows in the fixture.
        EXPECT_EQ(count(QStringLiteral("Substance_Macro")), rows) << code;
    }
}
