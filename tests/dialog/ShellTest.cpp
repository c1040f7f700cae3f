/*
 * Tests the dialog's shell around its copy: how showing fills the alias lists, how a failing
 * handler reports through the error box, what closing and destroying the dialog do to connections
 * and an open transaction, the Copy button, and how termination signals and the session's end
 * reach a TTermination callback. Parameter tables check the text helpers: the error box's full
 * stop, the title taken from a program path, the fatal error text and the unqualified type name.
 * The last tests build the fatal error box from a broken configuration and drive it from a timer,
 * because exec blocks.
 */
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QtTest/QTest>
#include <csignal>

#include "DialogFixture.h"
#include "app/Application.h"
#include "app/FatalError.h"
#include "app/Termination.h"
#include "dbaccess/Errors.h"
#include "dialog/Boxes.h"

namespace {

using TShellTest = TDialogTest;

// The aliases in the order SetUp writes their sections; both lists must show them in that order.
const QStringList kAliases = {QStringLiteral("Origem"), QStringLiteral("Destino"), QStringLiteral("Vazio")};

TEST_F(TShellTest, ShowFillsBothListsOnceAndLeavesTheTextsEmpty) {
    Build();
    // Nothing before the dialog is first shown.
    EXPECT_EQ(Dialog().CBBcoOri->count(), 0);
    ShowDialog();
    // Minimising, restoring, hiding and showing again bring further show events; the lists must
    // still hold each alias once.
    Dialog().showMinimized();
    QTest::qWait(20);
    Dialog().showNormal();
    Dialog().hide();
    Dialog().show();
    QTest::qWait(20);
    for (QComboBox* box : {Dialog().CBBcoOri, Dialog().CBBcoDes}) {
        EXPECT_EQ(Items(box), kAliases);
        // Filling the lists chooses no alias, so both edit texts stay empty.
        EXPECT_EQ(box->currentText(), QString());
    }
    EXPECT_TRUE(m_boxes.errors.empty());
}

TEST_F(TShellTest, FailingShowGoesToTheErrorBoxAndKeepsWhatWasAppended) {
    Build();
    // A source list that takes one name makes FormShow fail at the second.
    Dialog().CBBcoOri->setMaxCount(1);
    ShowDialog();
    ASSERT_EQ(m_boxes.errors, std::vector<std::string>{"Não é possível inserir linhas."});
    EXPECT_EQ(m_boxes.errorCaptions, std::vector<std::string>{"dialog_tests"});
    // Origem stays in the list: the failure does not undo what the handler had already added.
    EXPECT_EQ(Items(Dialog().CBBcoOri), QStringList{QStringLiteral("Origem")});
    // The rest of the handler was skipped, and the loop went on.
    EXPECT_EQ(Dialog().CBBcoDes->count(), 0);
    EXPECT_TRUE(Dialog().isVisible());
}

TEST_F(TShellTest, CloseDisconnectsBothSidesAndClosesTheirLists) {
    Build();
    ShowDialog();
    TF_Traslado& dialog = Dialog();
    dialog.DbOri.SetAliasName("Origem");
    dialog.DbDes.SetAliasName("Destino");
    // Each side's database, item list and table is opened so that close has something to shut on
    // every one.
    for (auto* side : {&dialog.DbOri, &dialog.DbDes}) side->Open();
    dialog.DbItemsOri.Open();
    dialog.DbItemsDes.Open();
    dialog.TabOri.SetTableName("pessoa");
    dialog.TabDes.SetTableName("pessoa");
    dialog.TabOri.Open();
    dialog.TabDes.Open();

    EXPECT_TRUE(dialog.close());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.DbOri.Connected());
    EXPECT_FALSE(dialog.DbDes.Connected());
    EXPECT_FALSE(dialog.DbItemsOri.Active());
    EXPECT_FALSE(dialog.DbItemsDes.Active());
    EXPECT_FALSE(dialog.TabOri.Active());
    EXPECT_FALSE(dialog.TabDes.Active());
    // DbBancos is still active after close; only the two sides' databases, item lists and tables
    // are shut.
    EXPECT_TRUE(dialog.DbBancos.Active());
    EXPECT_TRUE(m_boxes.errors.empty());
}

TEST_F(TShellTest, CopyButtonRunsTheCopy) {
    Build();
    ShowDialog();
    TF_Traslado& dialog = Dialog();
    QTest::mouseClick(dialog.BtCopiar, Qt::LeftButton);
    // With no databases or tables chosen the copy stops at its check and shows this message
    // without copying.
    EXPECT_EQ(m_boxes.messages, std::vector<std::string>{"Dados para cópia estão incompletos."});

    ConnectSides("Origem", "Destino");
    dialog.CBTabOri->setEditText(QStringLiteral("pessoa"));
    dialog.CBTabDes->setEditText(QStringLiteral("pessoa"));
    // With both sides connected and both tables named, the second click copies, and its success
    // message is the second one recorded.
    QTest::mouseClick(dialog.BtCopiar, Qt::LeftButton);
    ASSERT_EQ(m_boxes.messages.size(), 2u);
    EXPECT_EQ(m_boxes.messages[1], "Cópia de dados executada com sucesso.");
    // The dialog's connections are closed first, then the file is read through a separate handle.
    dialog.FormClose();
    testsupport::TSqliteFile destination(m_dir / "destino.db");
    // The destination held row 7 before; only Ana and João remain, so the copy replaced the
    // destination's rows rather than adding to them.
    EXPECT_EQ(destination.Query("SELECT id, nome FROM pessoa ORDER BY id"),
              (std::vector<std::vector<std::string>>{{"1", "Ana"}, {"2", "João"}}));
}

TEST_F(TShellTest, TerminationSignalsEndFromTheLoop) {
    int ends = 0;
    {
        // The TTermination lives only inside this block; ends is checked after it, once both
        // signals have run the callback.
        TTermination termination([&] { ++ends; });
        for (int signal : {SIGTERM, SIGHUP}) {
            const int before = ends;
            // raise returns only after the handler has run, so the check on the next line sees the
            // handler's effect.
            ASSERT_EQ(raise(signal), 0);
            // The handler only notes the signal; the end runs from the loop.
            EXPECT_EQ(ends, before);
            // The callback runs once per signal, after the loop gets a turn; WaitFor gives it up
            // to a second.
            EXPECT_TRUE(WaitFor([&] { return ends == before + 1; }));
        }
    }
    EXPECT_EQ(ends, 2);
}

TEST_F(TShellTest, EndOfSessionStopsTheLoopWithoutClosingTheDialog) {
    Build();
    ShowDialog();
    Dialog().DbOri.SetAliasName("Origem");
    Dialog().DbOri.Open();
    int ends = 0;
    TTermination termination([&] { ++ends; });
    // What the session manager sends when the logon ends.
    QEvent quit(QEvent::Quit);
    // sendEvent delivers the event straight to the application object, so the callback has already
    // run when it returns.
    EXPECT_TRUE(QCoreApplication::sendEvent(qApp, &quit));
    EXPECT_EQ(ends, 1);
    // FormClose has not run: the dialog and its connection are as they were.
    EXPECT_TRUE(Dialog().isVisible());
    EXPECT_TRUE(Dialog().DbOri.Connected());
}

TEST_F(TShellTest, ShutdownClosesTheConnectionsAndAnOpenTransactionRollsBack) {
    Build();
    ShowDialog();
    TF_Traslado& dialog = Dialog();
    dialog.DbDes.SetAliasName("Destino");
    dialog.DbDes.Open();
    dialog.TabDes.SetTableName("pessoa");
    dialog.TabDes.Open();
    // The transaction is left open with the table emptied inside it; destroying the dialog must
    // roll it back, leaving row 7 alone.
    dialog.DbDes.StartTransaction();
    dialog.TabDes.EmptyTable();
    // Destroys the dialog without close or FormClose being called first.
    m_dialog.reset();
    testsupport::TSqliteFile destination(m_dir / "destino.db");
    EXPECT_EQ(destination.Query("SELECT id, nome FROM pessoa"),
              (std::vector<std::vector<std::string>>{{"7", "Antigo"}}));
}

// One text case, shared by the three text tests: a name for PrintTo and the test name, the input,
// and the expected output.
struct TTextCase {
    const char* name;
    const char* input;
    const char* expected;
};

void PrintTo(const TTextCase& text, std::ostream* out) {
    *out << text.name;
}

// Uses each case's name as the test's suffix, so a case shows as .../LetterGetsOne rather than a
// number.
auto CaseName = [](const auto& info) { return std::string(info.param.name); };

class TErrorBoxTextTest : public ::testing::TestWithParam<TTextCase> {};

TEST_P(TErrorBoxTextTest, AddsAFullStopAfterCharactersAboveIt) {
    EXPECT_EQ(ErrorBoxText(QString::fromUtf8(GetParam().input)).toStdString(), GetParam().expected);
}

// Letters, accented letters and a slash get a full stop; text ending in a full stop, closing
// parenthesis or hyphen stays as it is, and empty text stays empty.
INSTANTIATE_TEST_SUITE_P(Boxes, TErrorBoxTextTest,
                         ::testing::Values(TTextCase{"LetterGetsOne", "Falhou", "Falhou."},
                                           TTextCase{"AccentedLetterGetsOne", "ação", "ação."},
                                           TTextCase{"SlashGetsOne", "c:/", "c:/."},
                                           TTextCase{"FullStopKeepsIt", "Fim.", "Fim."},
                                           TTextCase{"ClosingParenthesisGetsNone", "(erro $2102)", "(erro $2102)"},
                                           TTextCase{"HyphenGetsNone", "a -", "a -"},
                                           TTextCase{"EmptyStaysEmpty", "", ""}),
                         CaseName);

class TApplicationTitleTest : public ::testing::TestWithParam<TTextCase> {};

TEST_P(TApplicationTitleTest, NameBeforeTheFirstDotInLowerCase) {
    EXPECT_EQ(ApplicationTitle(QString::fromUtf8(GetParam().input)).toStdString(), GetParam().expected);
}

// Takes the part after the last slash or backslash, cuts it at its first dot, and keeps the first
// character while lowering the rest: ABC.DEF.EXE -> ABC -> Abc.
INSTANTIATE_TEST_SUITE_P(Shell, TApplicationTitleTest,
                         ::testing::Values(TTextCase{"WindowsPathWithTwoDots", "C:\\PROGS\\ABC.DEF.EXE", "Abc"},
                                           TTextCase{"UnixPathWithoutDot", "/usr/bin/traslado", "traslado"},
                                           TTextCase{"FirstCharacterKeepsItsCase", "/opt/TRASLADO", "Traslado"},
                                           TTextCase{"LastSeparatorOfEitherKind", "C:\\a.b/c\\XY.z", "Xy"},
                                           TTextCase{"DotInAFolderIsNotCut", "/opt/v1.2/Copia", "Copia"},
                                           TTextCase{"AccentedLetters", "/x/ÇÃO.exe", "Ção"},
                                           TTextCase{"LeadingDotLeavesNothing", "/x/.hidden", ""}),
                         CaseName);

TEST(FatalErrorText, NamesTheFailureItsModuleAndPlace) {
    // The place is printed as eight upper-case hex digits, as the expected texts show.
    const TThrowSite site{QStringLiteral("traslado"), 0xdb55};
    EXPECT_EQ(
        FatalErrorText(QStringLiteral("EDBEngineError"), site, QStringLiteral("Um erro (erro $2102)")).toStdString(),
        "Exception EDBEngineError in module traslado at 0000DB55.\n"
        "Um erro (erro $2102).");
    // Text already ending in a full stop gets no second one, and empty text leaves the line break
    // with nothing after it.
    EXPECT_EQ(FatalErrorText(QStringLiteral("E"), site, QStringLiteral("Fim.")).toStdString(),
              "Exception E in module traslado at 0000DB55.\nFim.");
    EXPECT_EQ(FatalErrorText(QStringLiteral("E"), site, QString()).toStdString(),
              "Exception E in module traslado at 0000DB55.\n");
}

class TTypeNameTest : public ::testing::TestWithParam<TTextCase> {};

TEST_P(TTypeNameTest, IsTheTypesOwnNameWithoutItsNamespaces) {
    EXPECT_EQ(UnqualifiedTypeName(QString::fromUtf8(GetParam().input)).toStdString(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Shell, TTypeNameTest,
    ::testing::Values(TTextCase{"EngineFailure", "dbaccess::EDBEngineError", "EDBEngineError"},
                      TTextCase{"NestedNamespaces", "std::__cxx11::runtime_error", "runtime_error"},
                      TTextCase{"GlobalType", "EAbort", "EAbort"},
                      TTextCase{"TemplateArgumentsKeepTheirs", "a::b::T<c::U, d::V<e::W> >", "T<c::U, d::V<e::W> >"}),
    CaseName);

// A broken configuration stops the start-up: the box keeps its text and offers
// what is wrong, and where, as details a person opens; OK, Enter and Esc close it.
TEST_F(TShellTest, FatalBoxOffersWhatIsWrongAsDetails) {
    // The third line opens a section with no closing bracket, which the detail text names by line
    // number.
    testsupport::UseAliases(m_dir / "aliases.ini", "[Origem]\nTYPE=SQLITE\n[Sem fim\nTYPE=SQLITE\n");
    QString text;
    QString detail;
    // Build must throw; the catch turns the failure into the box's main text and its detail.
    try {
        Build();
        FAIL() << "a broken configuration built the dialog";
    } catch (const std::exception& error) {
        text = FatalErrorText(CurrentExceptionTypeName(), {QStringLiteral("traslado"), 0x1234},
                              QString::fromUtf8(error.what()));
        detail = FailureDetail(error);
    }
    // The detail names the configuration file by its full path, so the expected text is built from
    // the test's own folder.
    const std::string file = (m_dir / "aliases.ini").string();
    EXPECT_EQ(detail.toStdString(),
              "O arquivo de configuração '" + file + "' tem uma linha inválida: linha 3, seção sem ']' no fim");
    // A fresh box is made and run for each key, showing that Enter and Escape both close it with
    // OK.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        auto box = MakeFatalErrorBox(text, detail);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Application Error"));
        EXPECT_EQ(box->text().toStdString(),
                  "Exception EDBEngineError in module traslado at 00001234.\n"
                  "Um erro ocorreu durante a inicialização do Borland Database Engine (erro $2102).");
        EXPECT_EQ(box->icon(), QMessageBox::Critical);
        EXPECT_EQ(box->parentWidget(), nullptr);
        EXPECT_EQ(box->detailedText(), detail);
        EXPECT_EQ(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
        bool hiddenAtFirst = false;
        bool shownOnRequest = false;
        // exec runs its own loop and blocks, so the checks and the closing key are queued to run
        // inside it; a failed ASSERT leaves only this lambda, and the flags then stay false for
        // the checks after exec.
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
            // The details: a view of their own, behind a button of their own.
            auto* details = box->findChild<QTextEdit*>();
            ASSERT_NE(details, nullptr);
            hiddenAtFirst = !details->isVisible();
            QPushButton* show = nullptr;
            // Ok is the only standard button, so any other push button is the one that shows the
            // details.
            for (QPushButton* button : box->findChildren<QPushButton*>()) {
                if (button != box->button(QMessageBox::Ok)) show = button;
            }
            ASSERT_NE(show, nullptr);
            show->click();
            shownOnRequest = details->isVisible() && details->toPlainText() == detail;
            QTest::keyClick(box.get(), key);
        });
        EXPECT_EQ(box->exec(), QMessageBox::Ok);
        EXPECT_TRUE(hiddenAtFirst);
        EXPECT_TRUE(shownOnRequest);
    }
    // A failure with nothing more to tell offers no details.
    auto plain = MakeFatalErrorBox(text, QString());
    // Without detail text the box has only its OK button.
    EXPECT_EQ(plain->findChildren<QPushButton*>().size(), 1);
}

TEST(FatalErrorText, TheThrownTypeIsNamedWithoutItsNamespace) {
    try {
        // The code and text don't matter here; only the name of the exception being handled is
        // checked.
        throw dbaccess::EDBEngineError(0x2102, "x");
    } catch (const std::exception&) {
        EXPECT_EQ(CurrentExceptionTypeName().toStdString(), "EDBEngineError");
    }
}

}  // namespace
