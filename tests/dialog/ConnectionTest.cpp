/*
 * Tests how the copy dialog TF_Traslado works through its three steps. When focus leaves a side's
 * database box, that side connects; entering its table box lists the tables; and the Copiar button
 * or Alt+C runs the copy. Each test acts as a user would, typing and pressing keys through the
 * TShownDialogTest fixture. It then checks connection state, focus, combo contents and the texts
 * that m_boxes recorded. A failed connect returns focus to its database box and swallows the move,
 * click or drop-down that triggered it. TSilentServerTest adds a listening socket that never
 * accepts, to exercise the cancellable wait box and a close request during a pending connect.
 */
#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "DialogFixture.h"
#include "dialog/ConnectWait.h"

namespace {

using copy::TSide;

// Prefixes the dialog puts before a connect error, one per side; expected messages are built from
// them.
const char* kSourceConnect = "Erro ao tentar conectar com o banco de dados Origem: ";
const char* kDestinationConnect = "Erro ao tentar conectar com o banco de dados Destino: ";
// The tables the Origem alias must list, in list order.
const QStringList kSourceTables = {QStringLiteral("cidade"), QStringLiteral("pessoa")};

class TConnectionTest : public TShownDialogTest {
protected:
    // Adds Protegido over the source file with a USER NAME entry, so connecting to it asks m_boxes
    // for a login.
    std::string ExtraAliases() override {
        return "[Protegido]\nTYPE=SQLITE\nPATH=" + (m_dir / "origem.db").string() + "\nUSER NAME=sysdba\n";
    }

    // Connects the source side as a person would: type the alias, Tab.
    void ConnectSource(const QString& alias) {
        // Tab moves focus out of the database box, which triggers the connect and, on success, the
        // table listing.
        TypeInto(Dialog().CBBcoOri, alias);
        Press(Qt::Key_Tab);
    }
};

// On success, focus lands in the table box with the tables listed and none chosen, and the other
// side stays disconnected.
TEST_F(TConnectionTest, TabFromTheDatabaseBoxConnectsThenLists) {
    ConnectSource(QStringLiteral("Origem"));
    EXPECT_TRUE(Dialog().DbOri.Connected());
    EXPECT_EQ(Dialog().DbOri.AliasName(), "Origem");
    EXPECT_EQ(Focused(), Dialog().CBTabOri);
    EXPECT_EQ(Items(Dialog().CBTabOri), kSourceTables);
    EXPECT_EQ(Dialog().CBTabOri->currentText(), QString());
    EXPECT_FALSE(Dialog().DbDes.Connected());
    EXPECT_TRUE(m_boxes.messages.empty());
}

// An emptied database box leaves the existing connection, its open item list and the chosen table
// untouched.
TEST_F(TConnectionTest, EmptyTextLeavesAConnectedSideAlone) {
    ConnectSource(QStringLiteral("Origem"));
    Dialog().CBTabOri->setEditText(QStringLiteral("pessoa"));
    TypeInto(Dialog().CBBcoOri, QString());
    Dialog().CBBcoOri->clearEditText();
    // Backwards, so that no listing follows.
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(Dialog().DbOri.Connected());
    EXPECT_EQ(Dialog().DbOri.AliasName(), "Origem");
    EXPECT_TRUE(Dialog().DbItemsOri.Active());
    EXPECT_EQ(Dialog().CBTabOri->currentText(), QStringLiteral("pessoa"));
    EXPECT_TRUE(m_boxes.messages.empty());
}

// Leaving the box with the same alias connects again and closes both the open table and the item
// list.
TEST_F(TConnectionTest, SameAliasReconnectsAndClosesTableAndList) {
    ConnectSource(QStringLiteral("Origem"));
    // TabOri is opened on pessoa so the reconnect can be seen closing it.
    Dialog().TabOri.SetTableName("pessoa");
    Dialog().TabOri.Open();
    Dialog().CBBcoOri->setFocus();
    // Backtab leaves the box backwards, so the connect runs but no listing follows.
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(Dialog().DbOri.Connected());
    EXPECT_FALSE(Dialog().TabOri.Active());
    EXPECT_FALSE(Dialog().DbItemsOri.Active());
    // The box keeps the list of the earlier step.
    EXPECT_EQ(Items(Dialog().CBTabOri), kSourceTables);
}

// One failing alias: the side whose database box gets the text, the text itself, and the prefix
// its message must carry.
struct TBadAliasCase {
    const char* name;
    TSide side;
    const char* text;
    const char* prefix;
};

void PrintTo(const TBadAliasCase& badAlias, std::ostream* out) {
    *out << badAlias.name;
}

class TBadAliasTest : public TConnectionTest, public ::testing::WithParamInterface<TBadAliasCase> {};

TEST_P(TBadAliasTest, FailsWithTheSidePrefixAndKeepsTheText) {
    const TBadAliasCase& badAlias = GetParam();
    QComboBox* box = badAlias.side == copy::sdOri ? Dialog().CBBcoOri : Dialog().CBBcoDes;
    const QString text = QString::fromUtf8(badAlias.text);
    TypeInto(box, text);
    Press(Qt::Key_Tab);
    ASSERT_EQ(m_boxes.messages.size(), 1u);
    // The message quotes the text exactly as typed, blanks included, so blank or trailing-blank
    // aliases are not trimmed before they fail.
    EXPECT_EQ(m_boxes.messages[0], std::string(badAlias.prefix) + "Alias desconhecido: '" + badAlias.text + "'");
    EXPECT_EQ(Focused(), box);
    EXPECT_EQ(box->currentText(), text);
    dbaccess::TDatabase& connection = Dialog().Database(badAlias.side);
    EXPECT_FALSE(connection.Connected());
    // The failed side is disconnected yet still records the typed alias name.
    EXPECT_EQ(connection.AliasName(), badAlias.text);
    // The table box was not entered: the failed connect took the focus back.
    EXPECT_FALSE(Dialog().DbItemsOri.Active());
}

// Covers an unknown alias, one made only of blanks, and a trailing blank on the destination side.
INSTANTIATE_TEST_SUITE_P(Connection, TBadAliasTest,
                         ::testing::Values(TBadAliasCase{"UnknownAlias", copy::sdOri, "Inexistente", kSourceConnect},
                                           TBadAliasCase{"Blanks", copy::sdOri, "   ", kSourceConnect},
                                           TBadAliasCase{"StrayBlankOnDestination", copy::sdDes, "Destino ",
                                                         "Erro ao tentar conectar com o banco de dados Destino: "}),
                         [](const auto& info) { return std::string(info.param.name); });

// The first login gets no queued answer and the connect fails with the login text. With an answer
// queued, Tab connects. Connecting the same alias again asks anew, offering the user name entered
// last instead of the alias's USER NAME, and no PASSWORD is left in Params.
TEST_F(TConnectionTest, LoginBoxCancelFailsAndOkRemembersTheUserName) {
    ConnectSource(QStringLiteral("Protegido"));
    // No answer is queued yet, so this first login does not supply credentials and the connect
    // fails.
    ASSERT_EQ(m_boxes.loginsAsked.size(), 1u);
    EXPECT_EQ(m_boxes.loginsAsked[0].databaseName, "BancoOri");
    EXPECT_EQ(m_boxes.loginsAsked[0].userName, "sysdba");
    EXPECT_EQ(m_boxes.messages, std::vector<std::string>{std::string(kSourceConnect) +
                                                         "Não é possível conectar com o banco de dados 'BancoOri'"});
    EXPECT_FALSE(Dialog().DbOri.Connected());
    EXPECT_EQ(Focused(), Dialog().CBBcoOri);

    // This queued answer serves the next login box, entry 1 of loginsAsked.
    m_boxes.loginAnswers.push_back(dbaccess::TLogin{"maria", "segredo"});
    Press(Qt::Key_Tab);
    EXPECT_TRUE(Dialog().DbOri.Connected());
    EXPECT_EQ(Items(Dialog().CBTabOri), kSourceTables);

    // The same alias again asks again, with the name entered last on this side.
    m_boxes.loginAnswers.push_back(dbaccess::TLogin{"maria", "segredo"});
    Dialog().CBBcoOri->setFocus();
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    // Three logins in total: the unanswered one, the successful one and this one.
    ASSERT_EQ(m_boxes.loginsAsked.size(), 3u);
    EXPECT_EQ(m_boxes.loginsAsked[2].userName, "maria");
    EXPECT_TRUE(Dialog().DbOri.Connected());
    EXPECT_EQ(Dialog().DbOri.Params.count("PASSWORD"), 0u);
}

// The destination is connected with pessoa picked. A click into its table box after an unknown
// source alias must only give the connect error, leaving focus on the source box and the
// destination's choice as it was.
TEST_F(TConnectionTest, FailedConnectEndsTheMoveThatStartedIt) {
    TypeInto(Dialog().CBBcoDes, QStringLiteral("Destino"));
    Press(Qt::Key_Tab);
    // Index 1 holds pessoa in the destination's list.
    Dialog().CBTabDes->setCurrentIndex(1);
    TypeInto(Dialog().CBBcoOri, QStringLiteral("Inexistente"));
    // A click into the other side's table box: its listing must not run.
    QTest::mouseClick(Dialog().CBTabDes, Qt::LeftButton);
    EXPECT_EQ(m_boxes.messages.size(), 1u);
    EXPECT_EQ(Focused(), Dialog().CBBcoOri);
    EXPECT_EQ(Dialog().CBTabDes->currentText(), QStringLiteral("pessoa"));
}

// A click on the arrow of a combo box, where its list opens.
void ClickArrow(QComboBox* box) {
    // The point 6 pixels in from the right edge, at half height.
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(box->width() - 6, box->height() / 2));
}

// The arrow click that triggered the failed connect must not open the list, even after pending
// events run. The next click fails afresh, and once the alias is valid a click connects, lists and
// opens the popup.
TEST_F(TConnectionTest, DropDownThatAFailedConnectInterruptedStaysClosed) {
    ConnectSource(QStringLiteral("Origem"));
    TypeInto(Dialog().CBBcoOri, QStringLiteral("Inexistente"));
    ClickArrow(Dialog().CBTabOri);
    ASSERT_EQ(m_boxes.messages.size(), 1u);
    // Gives a deferred popup time to appear, so a list that opened late would be caught.
    QTest::qWait(100);
    EXPECT_FALSE(Dialog().CBTabOri->view()->isVisible());
    EXPECT_EQ(Focused(), Dialog().CBBcoOri);
    // The next click is an ordinary one: its connect fails again, and a click
    // once the text names an alias opens the list that the listing step filled.
    ClickArrow(Dialog().CBTabOri);
    EXPECT_EQ(m_boxes.messages.size(), 2u);
    TypeInto(Dialog().CBBcoOri, QStringLiteral("Origem"));
    ClickArrow(Dialog().CBTabOri);
    EXPECT_TRUE(WaitFor([&] { return Dialog().CBTabOri->view()->isVisible(); }));
    EXPECT_EQ(Items(Dialog().CBTabOri), kSourceTables);
    Dialog().CBTabOri->hidePopup();
}

// One way of opening a combo box's list, named for test output.
struct TOpenCase {
    const char* name;
    std::function<void(QComboBox*)> open;
};

void PrintTo(const TOpenCase& open, std::ostream* out) {
    *out << open.name;
}

class TEmptyListTest : public TConnectionTest, public ::testing::WithParamInterface<TOpenCase> {};

// An empty table box still opens a list of one blank row that neither Down nor Return can pick.
// Escape then closes it, leaving the typed text, the cursor position and the item count of zero
// unchanged. With three items, the list is between three and four rows high.
TEST_P(TEmptyListTest, OpensOneEmptyRowAndLeavesTheBoxAsItWas) {
    QComboBox* box = Dialog().CBTabDes;
    TypeInto(box, QStringLiteral("digitado"));
    // The cursor is put at 3 to check that opening and closing the list does not move it.
    box->lineEdit()->setCursorPosition(3);
    GetParam().open(box);
    ASSERT_TRUE(WaitFor([&] { return box->view()->isVisible(); }));
    // The height of one row, the unit for the list heights checked below.
    const int row = box->view()->sizeHintForRow(0);
    EXPECT_GT(row, 0);
    EXPECT_LT(box->view()->height(), 2 * row);
    // The row can be neither picked nor selected.
    QTest::keyClick(box->view(), Qt::Key_Down);
    QTest::keyClick(box->view(), Qt::Key_Return);
    // Return on the blank row picks nothing, so the list stays open.
    EXPECT_TRUE(box->view()->isVisible());
    QTest::keyClick(box->view(), Qt::Key_Escape);
    ASSERT_TRUE(WaitFor([&] { return !box->view()->isVisible(); }));
    EXPECT_EQ(box->count(), 0);
    EXPECT_EQ(box->currentText(), QStringLiteral("digitado"));
    EXPECT_EQ(box->lineEdit()->cursorPosition(), 3);
    EXPECT_TRUE(m_boxes.messages.empty());
    // A list with items opens as many rows high as it has.
    box->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    GetParam().open(box);
    ASSERT_TRUE(WaitFor([&] { return box->view()->isVisible(); }));
    EXPECT_GE(box->view()->height(), 3 * row);
    EXPECT_LT(box->view()->height(), 4 * row);
    box->hidePopup();
    EXPECT_EQ(box->count(), 3);
}

// Each test runs twice: once opening with Alt+Down and once clicking the arrow.
INSTANTIATE_TEST_SUITE_P(
    Connection, TEmptyListTest,
    ::testing::Values(TOpenCase{"AltDown", [](QComboBox* box) { QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier); }},
                      TOpenCase{"ClickOnTheArrow", [](QComboBox* box) { ClickArrow(box); }}),
    [](const auto& info) { return std::string(info.param.name); });

// During a connect, the login box sees the wait cursor and the error message after it sees the
// arrow. Each table name is inserted under the wait cursor. The copy shows only its success
// message, also under the wait cursor, and no override cursor remains after any step.
TEST_F(TConnectionTest, WaitCursorWhileConnectingListingAndCopying) {
    std::vector<Qt::CursorShape> whileListing;
    QObject::connect(Dialog().CBTabOri->model(), &QAbstractItemModel::rowsInserted,
                     [&] { whileListing.push_back(PointerShape()); });
    // The login box opens while the connect runs; the message after it does not.
    ConnectSource(QStringLiteral("Protegido"));
    EXPECT_EQ(m_boxes.pointers, (std::vector<Qt::CursorShape>{Qt::WaitCursor, Qt::ArrowCursor}));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    ConnectSource(QStringLiteral("Origem"));
    // Two table names are inserted, both while the wait cursor is on.
    EXPECT_EQ(whileListing, std::vector<Qt::CursorShape>(2, Qt::WaitCursor));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // The copy's own messages come while it runs.
    TypeInto(Dialog().CBBcoDes, QStringLiteral("Destino"));
    Press(Qt::Key_Tab);
    Dialog().CBTabOri->setEditText(QStringLiteral("pessoa"));
    Dialog().CBTabDes->setEditText(QStringLiteral("pessoa"));
    // Cleared so that only boxes shown during the copy are counted.
    m_boxes.pointers.clear();
    QTest::mouseClick(Dialog().BtCopiar, Qt::LeftButton);
    EXPECT_EQ(m_boxes.messages.back(), "Cópia de dados executada com sucesso.");
    EXPECT_EQ(m_boxes.pointers, std::vector<Qt::CursorShape>{Qt::WaitCursor});
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// Entering the table box of a side that was never connected, or whose connect failed, keeps its
// old items and typed choice.
TEST_F(TConnectionTest, DisconnectedSideListsNothing) {
    Dialog().CBTabOri->addItems({QStringLiteral("velha")});
    Dialog().CBTabOri->setEditText(QStringLiteral("escolhida"));
    // Never connected, then after a failed connect.
    Press(Qt::Key_Tab);
    // This connect fails; the box is then cleared so the next Tab reaches the table box with the
    // side still disconnected.
    ConnectSource(QStringLiteral("Inexistente"));
    Dialog().CBBcoOri->clearEditText();
    Press(Qt::Key_Tab);
    EXPECT_EQ(Focused(), Dialog().CBTabOri);
    EXPECT_EQ(Items(Dialog().CBTabOri), QStringList{QStringLiteral("velha")});
    EXPECT_EQ(Dialog().CBTabOri->currentText(), QStringLiteral("escolhida"));
}

// Leaving the table box and entering it again lists the tables anew and clears the earlier pick.
TEST_F(TConnectionTest, SecondEntryRebuildsTheListAndClearsTheChoice) {
    ConnectSource(QStringLiteral("Origem"));
    Dialog().CBTabOri->setCurrentIndex(1);
    ASSERT_EQ(Dialog().CBTabOri->currentText(), QStringLiteral("pessoa"));
    Press(Qt::Key_Tab);
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Items(Dialog().CBTabOri), kSourceTables);
    EXPECT_EQ(Dialog().CBTabOri->currentText(), QString());
}

// A database with no tables empties the list, stale item included, and shows no message.
TEST_F(TConnectionTest, DatabaseWithoutTablesGivesAnEmptyList) {
    Dialog().CBTabOri->addItems({QStringLiteral("velha")});
    ConnectSource(QStringLiteral("Vazio"));
    EXPECT_TRUE(Dialog().DbOri.Connected());
    EXPECT_EQ(Dialog().CBTabOri->count(), 0);
    EXPECT_TRUE(m_boxes.messages.empty());
}

// Backtab out of a box switched to another alias connects it without listing, so the table box
// keeps the earlier alias's tables and choice.
TEST_F(TConnectionTest, SwitchedSideKeepsTheStaleListUntilEntered) {
    ConnectSource(QStringLiteral("Origem"));
    Dialog().CBTabOri->setCurrentIndex(0);
    TypeInto(Dialog().CBBcoOri, QStringLiteral("Vazio"));
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Dialog().DbOri.AliasName(), "Vazio");
    EXPECT_EQ(Items(Dialog().CBTabOri), kSourceTables);
    EXPECT_EQ(Dialog().CBTabOri->currentText(), QStringLiteral("cidade"));
}

// setMaxCount(1) makes the second insertion fail. The error names the listing step, the first name
// stays, and focus remains in the table box.
TEST_F(TConnectionTest, ListThatTakesNoMoreNamesKeepsThoseAppended) {
    Dialog().CBTabOri->setMaxCount(1);
    ConnectSource(QStringLiteral("Origem"));
    EXPECT_EQ(m_boxes.messages, std::vector<std::string>{"Erro ao tentar ler tabelas do banco de dados Origem: "
                                                         "Não é possível inserir linhas"});
    EXPECT_EQ(Items(Dialog().CBTabOri), QStringList{QStringLiteral("cidade")});
    EXPECT_EQ(Focused(), Dialog().CBTabOri);
}

// Opening the alias box's list and moving activation to another window and back are not exits. No
// connect runs, and the alias name stays empty.
TEST_F(TConnectionTest, ListOpeningAndFocusLeavingTheWindowAreNoExits) {
    TypeInto(Dialog().CBBcoOri, QStringLiteral("Inexistente"));
    Dialog().CBBcoOri->showPopup();
    QTest::qWait(50);
    Dialog().CBBcoOri->hidePopup();
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    Dialog().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Dialog()));
    EXPECT_EQ(Focused(), Dialog().CBBcoOri);
    EXPECT_TRUE(m_boxes.messages.empty());
    EXPECT_EQ(Dialog().DbOri.AliasName(), "");
}

// Copy tests; PrepareCopy leaves the source connect pending, so the copy action itself must
// trigger it.
class TCopyFromDialogTest : public TConnectionTest {
protected:
    // The destination connected and both table names given; the source alias
    // typed but its box not yet left.
    void PrepareCopy() {
        TypeInto(Dialog().CBBcoDes, QStringLiteral("Destino"));
        Press(Qt::Key_Tab);
        Dialog().CBTabDes->setEditText(QStringLiteral("pessoa"));
        Dialog().CBTabOri->setEditText(QStringLiteral("pessoa"));
        TypeInto(Dialog().CBBcoOri, QStringLiteral("Origem"));
    }

    // Reads destino.db directly after FormClose, giving id and nome of each row as text in id
    // order.
    std::vector<std::vector<std::string>> DestinationRows() {
        Dialog().FormClose();
        testsupport::TSqliteFile destination(m_dir / "destino.db");
        return destination.Query("SELECT id, nome FROM pessoa ORDER BY id");
    }
};

// The click takes focus from the source box, which connects the source before the copy writes both
// rows.
TEST_F(TCopyFromDialogTest, ClickOnTheButtonConnectsBeforeTheCopy) {
    PrepareCopy();
    QTest::mouseClick(Dialog().BtCopiar, Qt::LeftButton);
    EXPECT_EQ(m_boxes.messages, std::vector<std::string>{"Cópia de dados executada com sucesso."});
    EXPECT_EQ(DestinationRows(), (std::vector<std::vector<std::string>>{{"1", "Ana"}, {"2", "João"}}));
}

// Alt+C presses the button without leaving the database box: the copy must
// still go where the window says.
struct TAltCCase {
    const char* name;
    const char* typed;  // into the destination's database box, after connecting it to "Destino"
    // Every message expected, in order.
    std::vector<std::string> messages;
    bool connected;  // the destination afterwards
    // Rows expected afterwards in destino.db and in outro.db.
    std::vector<std::vector<std::string>> destinoRows;
    std::vector<std::vector<std::string>> outroRows;
};

void PrintTo(const TAltCCase& altCCase, std::ostream* out) {
    *out << altCCase.name;
}

class TAltCTest : public TCopyFromDialogTest, public ::testing::WithParamInterface<TAltCCase> {};

// Builds outro.db with one row and an alias for it, connects both sides, and types the case's text
// into the destination box, which keeps the focus. Alt+C must copy into whatever alias the box
// shows, connecting it first when it differs, or copy nothing.
TEST_P(TAltCTest, CopiesIntoTheShownAliasOrNothing) {
    const TAltCCase& altCCase = GetParam();
    {
        testsupport::TSqliteFile other(m_dir / "outro.db");
        other.Exec("CREATE TABLE pessoa (id INTEGER PRIMARY KEY, nome VARCHAR(40), salario DOUBLE);"
                   "INSERT INTO pessoa VALUES (8, 'Outro', 1);");
    }
    AddAliases("[Outro]\nTYPE=SQLITE\nPATH=" + (m_dir / "outro.db").string() + "\n");
    ConnectSides("Origem", "Destino");
    Dialog().CBTabOri->setEditText(QStringLiteral("pessoa"));
    Dialog().CBTabDes->setEditText(QStringLiteral("pessoa"));
    TypeInto(Dialog().CBBcoDes, QString::fromUtf8(altCCase.typed));
    // Typing nothing leaves the old text in place, so the empty case clears the box explicitly.
    if (*altCCase.typed == '\0') Dialog().CBBcoDes->clearEditText();
    Press(Qt::Key_C, Qt::AltModifier);
    // The checks wait until at least one message has been recorded.
    ASSERT_TRUE(WaitFor([&] { return !m_boxes.messages.empty(); }));

    EXPECT_EQ(m_boxes.messages, altCCase.messages);
    // Focus stays in the destination box whether the copy ran or failed.
    EXPECT_EQ(Focused(), Dialog().CBBcoDes);
    EXPECT_EQ(Dialog().DbDes.Connected(), altCCase.connected);
    EXPECT_EQ(DestinationRows(), altCCase.destinoRows);
    testsupport::TSqliteFile other(m_dir / "outro.db");
    EXPECT_EQ(other.Query("SELECT id, nome FROM pessoa ORDER BY id"), altCCase.outroRows);
}

// Rows each table holds before any copy, and the two rows a copy writes.
const std::vector<std::vector<std::string>> kOldDestino = {{"7", "Antigo"}};
const std::vector<std::vector<std::string>> kOldOutro = {{"8", "Outro"}};
const std::vector<std::vector<std::string>> kCopied = {{"1", "Ana"}, {"2", "João"}};

// The same alias copies without reconnecting, and another alias is connected first and then
// receives the rows. An unknown alias fails with the destination prefix. An emptied box keeps the
// old connection, but the copy reports incomplete data.
INSTANTIATE_TEST_SUITE_P(
    Connection, TAltCTest,
    ::testing::Values(TAltCCase{"TheSameAliasCopiesWithoutConnectingAgain", "Destino",
                                {"Cópia de dados executada com sucesso."}, true, kCopied, kOldOutro},
                      TAltCCase{"AnotherAliasIsConnectedFirst", "Outro", {"Cópia de dados executada com sucesso."},
                                true, kOldDestino, kCopied},
                      TAltCCase{"AnUnknownAliasFailsItsConnectAndCopiesNothing", "Inexistente",
                                {std::string(kDestinationConnect) + "Alias desconhecido: 'Inexistente'"}, false,
                                kOldDestino, kOldOutro},
                      TAltCCase{"AnEmptiedBoxCopiesNothing", "", {"Dados para cópia estão incompletos."}, true,
                                kOldDestino, kOldOutro}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TCopyFromDialogTest, AltCConnectsTheSameWayAsLeavingTheBox) {
    // The source's alias typed, its box not left: connected before the copy,
    // the login box included, and once only.
    PrepareCopy();
    // The source box now shows Protegido, replacing the Origem typed by PrepareCopy.
    TypeInto(Dialog().CBBcoOri, QStringLiteral("Protegido"));
    // The answer for the single login box this connect asks for.
    m_boxes.loginAnswers.push_back(dbaccess::TLogin{"sysdba", "x"});
    Press(Qt::Key_C, Qt::AltModifier);
    ASSERT_TRUE(WaitFor([&] { return !m_boxes.messages.empty(); }));
    EXPECT_EQ(m_boxes.loginsAsked.size(), 1u);
    EXPECT_EQ(m_boxes.messages, std::vector<std::string>{"Cópia de dados executada com sucesso."});
    EXPECT_EQ(Dialog().DbOri.AliasName(), "Protegido");
    EXPECT_EQ(DestinationRows(), kCopied);
}

// The click that triggers a failed connect is dropped: no copy runs, the button is not left
// pressed, and focus returns to the source box.
TEST_F(TCopyFromDialogTest, ClickAfterAFailedConnectIsLost) {
    PrepareCopy();
    TypeInto(Dialog().CBBcoOri, QStringLiteral("Inexistente"));
    QTest::mouseClick(Dialog().BtCopiar, Qt::LeftButton);
    EXPECT_EQ(m_boxes.messages,
              std::vector<std::string>{std::string(kSourceConnect) + "Alias desconhecido: 'Inexistente'"});
    EXPECT_EQ(Focused(), Dialog().CBBcoOri);
    EXPECT_FALSE(Dialog().BtCopiar->isDown());
    QTest::qWait(50);
    // The next click is an ordinary one again; its connect fails the same way.
    QTest::mouseClick(Dialog().BtCopiar, Qt::LeftButton);
    EXPECT_EQ(m_boxes.messages.size(), 2u);
}

// A PostgreSQL alias "Mudo" whose server takes the connection and never
// answers: a socket on 127.0.0.1 that listens and never accepts.
class TSilentServerTest : public TConnectionTest {
protected:
    // Binds the socket to loopback port 0, so the system picks a free port. It listens without
    // ever accepting and reads the chosen port back for the Mudo alias.
    void SetUp() override {
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(m_socket, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ASSERT_EQ(bind(m_socket, reinterpret_cast<sockaddr*>(&address), length), 0);
        // With a backlog, the client's connect completes without any accept, so the server never
        // answers.
        ASSERT_EQ(listen(m_socket, 8), 0);
        ASSERT_EQ(getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length), 0);
        TConnectionTest::SetUp();
        AddAliases("[Mudo]\nTYPE=POSTGRESQL\nSERVER NAME=127.0.0.1\nPORT=" + std::to_string(ntohs(address.sin_port)) +
                   "\nDATABASE NAME=mudo\n");
    }
    void TearDown() override {
        TConnectionTest::TearDown();
        // The socket is closed after the fixture's teardown; a descriptor left at -1 is skipped.
        if (m_socket >= 0) close(m_socket);
    }

    // -1 until SetUp creates the socket.
    int m_socket = -1;
};

// The connect to Mudo hangs, so about a second later a modal Conectando box with a busy bar opens
// over the dialog. Paints counted before the box prove that the dialog kept repainting. Cancel
// ends the connect at once with the cancel message and removes the box. The side is left
// disconnected but keeps its alias, focus returns to the source box, and the wait cursor is gone.
TEST_F(TSilentServerTest, ALongConnectShowsItsBoxWhoseCancelFailsTheConnectAtOnce) {
    TF_Traslado& dialog = Dialog();
    int paintsBeforeTheBox = 0;
    QStringList texts;
    bool modalOverTheDialog = false;
    QElapsedTimer clock;
    qint64 boxAfter = -1;
    qint64 cancelledAt = -1;
    // Counts paint events of every widget in the dialog's window through an application-wide
    // filter; returning false lets each event through.
    struct TPaints : QObject {
        QWidget* dialog;
        int count = 0;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Paint && watched->isWidgetType() &&
                static_cast<QWidget*>(watched)->window() == dialog) {
                ++count;
            }
            return false;
        }
    } paints;
    paints.dialog = &dialog;
    qApp->installEventFilter(&paints);
    // The callback returns false, after asking the dialog to repaint and noting the paint count,
    // until the connect box is visible. Once it is shown, the callback records the box's texts and
    // state, clicks Cancel and returns true.
    TWhileBusy during([&] {
        TConnectBox* box = dialog.ConnectBox();
        if (!box || !box->isVisible()) {
            dialog.update();
            paintsBeforeTheBox = paints.count;
            return false;
        }
        boxAfter = clock.elapsed();
        texts = {box->windowTitle(), box->TextLabel->text(), box->CancelButton->text()};
        // A bar whose maximum is 0 is a busy indicator with no progress value.
        modalOverTheDialog = box->isModal() && box->parentWidget() == &dialog && box->Bar->maximum() == 0;
        QTest::mouseClick(box->CancelButton, Qt::LeftButton);
        cancelledAt = clock.elapsed();
        return true;
    });
    clock.start();
    TypeInto(dialog.CBBcoOri, QStringLiteral("Mudo"));
    Press(Qt::Key_Tab);
    const qint64 ended = clock.elapsed();
    qApp->removeEventFilter(&paints);

    EXPECT_EQ(m_boxes.messages,
              std::vector<std::string>{std::string(kSourceConnect) + "Conexão cancelada pelo usuário."});
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Conectando"), QStringLiteral("Conectando a 'Mudo'"),
                                  QStringLiteral("Cancelar")}));
    EXPECT_TRUE(modalOverTheDialog);
    EXPECT_GT(paintsBeforeTheBox, 0);
    // The box must appear between 0.9 and 2 seconds after the clock starts.
    EXPECT_GE(boxAfter, 900);
    EXPECT_LT(boxAfter, 2000);
    // At once: within a tick or two of the click, far from the 10 s limit.
    EXPECT_LT(ended - cancelledAt, 500);
    EXPECT_EQ(dialog.ConnectBox(), nullptr);
    EXPECT_FALSE(dialog.DbOri.Connected());
    EXPECT_EQ(dialog.DbOri.AliasName(), "Mudo");
    // Focus is polled until it is back in the source box rather than checked once.
    EXPECT_TRUE(WaitFor([&] { return Focused() == dialog.CBBcoOri; }));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// A close() during the connect is refused but cancels it. The cancel message appears while the
// dialog is still visible, and the dialog closes afterwards.
TEST_F(TSilentServerTest, ACloseRequestDuringAConnectCancelsItAndClosesAfterItsMessage) {
    TF_Traslado& dialog = Dialog();
    std::vector<bool> closed;
    TWhileBusy during([&] {
        // Each close result is recorded; the test expects exactly one, and it is false.
        closed.push_back(dialog.close());
        return true;
    });
    bool visibleAtTheMessage = false;
    // Runs as each message is recorded, noting whether the dialog was still visible then.
    m_boxes.onMessage = [&](const std::string&) { visibleAtTheMessage = dialog.isVisible(); };
    TypeInto(dialog.CBBcoDes, QStringLiteral("Mudo"));
    Press(Qt::Key_Tab);

    EXPECT_EQ(closed, std::vector<bool>{false});
    EXPECT_EQ(m_boxes.messages,
              std::vector<std::string>{std::string(kDestinationConnect) + "Conexão cancelada pelo usuário."});
    EXPECT_TRUE(visibleAtTheMessage);
    EXPECT_TRUE(WaitFor([&] { return !dialog.isVisible(); }));
}

}  // namespace
