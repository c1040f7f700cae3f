// The dialog while a long copy runs: the progress box and its cancel, and a
// dialog that repaints but takes no input, refuses to close and ends the
// program only once the copy has its outcome. The source alias "Lento" reads
// the rows of origem.db at 2 ms each, so a table of a thousand rows copies for
// about two seconds.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <csignal>
#include <optional>

#include "DialogFixture.h"
#include "app/Termination.h"
#include "dialog/ProgressBox.h"
#include "support/PgTestSupport.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;
using testsupport::TSqliteFile;

// Drives the recursive insert in SetUp, the row count expected in the destination after a full
// copy, and the cancel thresholds, for example kRows * 7 / 10 = 700 for the midway case.
constexpr int kRows = 1000;
const char* kSuccess = "Cópia de dados executada com sucesso.";
const char* kCancelled = "Erro ao tentar copiar dados: Cópia cancelada pelo usuário.";
const char* kTable = "CREATE TABLE lenta (id INTEGER PRIMARY KEY, nome VARCHAR(40));";
// The single row the destination holds before any copy; a cancelled copy must leave exactly this
// and nothing else.
const Rows kOldRows = {{"7", "Antiga"}};

// Counts, over the whole program, the progress boxes shown and the paint
// events that reach the dialog.
class TWatch : public QObject {
public:
    // The filter is installed on the application, so events for every object pass through
    // eventFilter before delivery; the destructor removes it, so counting stops when the watch
    // goes out of scope.
    explicit TWatch(QWidget& dialog) : m_dialog(dialog) { qApp->installEventFilter(this); }
    ~TWatch() override { qApp->removeEventFilter(this); }

    int boxesShown = 0;
    int dialogPaints = 0;

protected:
    // Show events count only for TProgressBox instances. Paint events count for any widget whose
    // top-level window is the dialog, so repaints of its child controls count as well.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && qobject_cast<TProgressBox*>(watched)) ++boxesShown;
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == &m_dialog) {
            ++dialogPaints;
        }
        // Returning false lets every event go on to its target, so the watch only observes and
        // changes nothing.
        return false;
    }

private:
    // Held by reference, so the dialog must outlive the watch.
    QWidget& m_dialog;
};

// The rows copied that the progress box shows; -1 while there is none.
int RowsShown(TF_Traslado& dialog) {
    // Reads the count from the label text. The regex captures the digits and dots after the
    // prefix, and the dots are thousands separators that get stripped, so "Linhas copiadas: 1.234
    // de cerca de 1.000" gives 1234. The result is -1 when there is no box, when the box is
    // hidden, or when the label does not match.
    TProgressBox* box = dialog.ProgressBox();
    if (!box || !box->isVisible()) return -1;
    // Static, so the pattern is compiled once and reused on every poll.
    static const QRegularExpression count(QStringLiteral("^Linhas copiadas: ([0-9.]+)"));
    const QRegularExpressionMatch match = count.match(box->RowsLabel->text());
    return match.hasMatch() ? match.captured(1).remove(QLatin1Char('.')).toInt() : -1;
}

class TCopyProgressTest : public TShownDialogTest {
protected:
    void SetUp() override {
        TShownDialogTest::SetUp();
        TSqliteFile source(m_dir / "origem.db");
        // kTable ends in a semicolon, so the string forms separate statements. The recursive CTE
        // yields i = 1..kRows, which are inserted as (i, 'nova i'), and ANALYZE then gathers
        // SQLite's statistics on the new table.
        source.Exec(std::string(kTable) + "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                    std::to_string(kRows) + ") INSERT INTO lenta SELECT i, 'nova ' || i FROM n; ANALYZE");
        TSqliteFile destination(m_dir / "destino.db");
        // Starts the destination with one old row. After a full copy the test expects exactly
        // kRows rows with ids 1 to 1000, so this row must not survive alongside them.
        destination.Exec(std::string(kTable) + "INSERT INTO lenta VALUES (7, 'Antiga')");
        AddAliases("[Lento]\nTYPE=SQLITE_LENTO\nROW MS=2\nPATH=" + (m_dir / "origem.db").string() + "\n");
    }

    // Connects both sides, names the table on each and presses the button,
    // leaving the focus where it is; returns when the command has ended.
    void Copy(const std::string& sourceAlias, const std::string& table, const std::string& destinationAlias) {
        TF_Traslado& dialog = Dialog();
        ConnectSides(sourceAlias, destinationAlias);
        dialog.CBTabOri->setEditText(QString::fromStdString(table));
        dialog.CBTabDes->setEditText(QString::fromStdString(table));
        // click() emits its signal synchronously, so the TWhileBusy callbacks and
        // m_boxes.onMessage hooks a test installs all run inside this call.
        dialog.BtCopiar->click();
    }

    Rows DestinationRows() {
        // Opens destino.db afresh on each call, so it sees whatever the copy committed or rolled
        // back.
        TSqliteFile destination(m_dir / "destino.db");
        return destination.Query("SELECT id, nome FROM lenta ORDER BY id");
    }
};

TEST_F(TCopyProgressTest, ALongCopyShowsTheBoxOverTheDialogAndEndsAsBefore) {
    TF_Traslado& dialog = Dialog();
    TWatch watch(dialog);
    int paintsAsked = -1;
    int paintsBeforeTheBox = -1;
    Qt::CursorShape pointerBeforeTheBox = Qt::ArrowCursor;
    Qt::CursorShape pointerWithTheBox = Qt::WaitCursor;
    bool modalOverTheDialog = false;
    QStringList texts;
    bool barShown = false;
    // The callback returns false until it has seen a visible box, then records what the box shows
    // and returns true.
    TWhileBusy during([&] {
        TProgressBox* box = dialog.ProgressBox();
        if (!box || !box->isVisible()) {
            // The first call without a box stores the paint count and asks for a repaint. Later
            // calls without a box store the newer count, so a larger value shows the repaint was
            // painted while the copy was still running.
            if (paintsAsked < 0) {
                paintsAsked = watch.dialogPaints;
                dialog.update();
            } else {
                paintsBeforeTheBox = watch.dialogPaints;
            }
            // Overwritten on every call before the box, so it holds the pointer shape from the
            // last moment without the box.
            pointerBeforeTheBox = PointerShape();
            return false;
        }
        pointerWithTheBox = PointerShape();
        // The box must be modal, be the application's active modal widget, have the dialog as its
        // parent, and have its centre inside the dialog's frame.
        modalOverTheDialog = box->isModal() && QApplication::activeModalWidget() == box &&
                             box->parentWidget() == &dialog &&
                             dialog.frameGeometry().contains(box->frameGeometry().center());
        texts = {box->windowTitle(), box->RowsLabel->text(), box->RateLabel->text(), box->TimeLeftLabel->text(),
                 box->CancelButton->text()};
        // A visible bar with a value above zero means at least one progress report has moved it.
        barShown = box->Bar->isVisible() && box->Bar->value() > 0;
        return true;
    });
    bool boxGoneAtTheMessage = false;
    // Checks that the box is destroyed, not just hidden, by the time the outcome message is
    // recorded.
    m_boxes.onMessage = [&](const std::string&) { boxGoneAtTheMessage = dialog.ProgressBox() == nullptr; };
    Copy("Lento", "lenta", "Destino");

    EXPECT_EQ(m_boxes.messages, std::vector<std::string>{kSuccess});
    EXPECT_TRUE(boxGoneAtTheMessage);
    // Counts Show events, so exactly one box appears over the whole copy.
    EXPECT_EQ(watch.boxesShown, 1);
    // The dialog repainted while the copy ran, before the box came.
    EXPECT_GT(paintsBeforeTheBox, paintsAsked);
    EXPECT_EQ(pointerBeforeTheBox, Qt::WaitCursor);
    EXPECT_EQ(pointerWithTheBox, Qt::ArrowCursor);
    EXPECT_TRUE(modalOverTheDialog);
    ASSERT_EQ(texts.size(), 5);
    EXPECT_EQ(texts[0], QStringLiteral("Copiando dados"));
    // The row count itself depends on timing, so only its shape and the rounded estimate are
    // checked.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^Linhas copiadas: [0-9]+ de cerca de 1\\.000$")).match(texts[1]).hasMatch())
        << texts[1].toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Linhas por segundo: [0-9]+$")).match(texts[2]).hasMatch())
        << texts[2].toStdString();
    // The whole copy takes about two seconds, so the time left always fits in 0:00:ss.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Tempo restante: 0:00:[0-9]{2}$")).match(texts[3]).hasMatch())
        << texts[3].toStdString();
    EXPECT_EQ(texts[4], QStringLiteral("Cancelar"));
    EXPECT_TRUE(barShown);

    const Rows rows = DestinationRows();
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kRows));
    EXPECT_EQ(rows.front(), (std::vector<std::string>{"1", "nova 1"}));
    EXPECT_EQ(rows.back(), (std::vector<std::string>{"1000", "nova 1000"}));
    EXPECT_EQ(dialog.ProgressBox(), nullptr);
    EXPECT_EQ(PointerShape(), Qt::ArrowCursor);
}

// A short copy from the "Origem" alias; zero Show events means the box never appeared, not even
// briefly.
TEST_F(TCopyProgressTest, AShortCopyShowsNoBox) {
    TWatch watch(Dialog());
    Copy("Origem", "pessoa", "Destino");
    EXPECT_EQ(m_boxes.messages, std::vector<std::string>{kSuccess});
    EXPECT_EQ(watch.boxesShown, 0);
}

// How and when the user stops the copy from the box.
enum TCancelWay { cwClick, cwEscape, cwCloseButton };

struct TCancelCase {
    const char* name;
    TCancelWay way;
    int atRows;  // the rows the box shows by then, at least; 0: as soon as it shows
    bool intoPostgres;
};

// gtest prints parameters with this, so a failing case is named in the output instead of being
// dumped as bytes.
void PrintTo(const TCancelCase& cancelCase, std::ostream* out) {
    *out << cancelCase.name;
}

class TCancelTest : public TCopyProgressTest, public ::testing::WithParamInterface<TCancelCase> {};

TEST_P(TCancelTest, RollsBackThenShowsTheFailureThenFocusesTheButton) {
    const TCancelCase& cancelCase = GetParam();
    TF_Traslado& dialog = Dialog();
    // Kept empty unless the case copies into PostgreSQL, so only those cases create a server
    // database.
    std::optional<testsupport::TPgDatabase> server;
    std::string destinationAlias = "Destino";
    if (cancelCase.intoPostgres) {
        server.emplace();
        // Gives the server the same table and old row as destino.db, so both branches check
        // against kOldRows at the end.
        server->Exec(std::string(kTable) + "INSERT INTO lenta VALUES (7, 'Antiga')");
        AddAliases("[Servidor]\n" + server->AliasEntries());
        destinationAlias = "Servidor";
    }
    int stoppedAt = -1;
    TWhileBusy during([&] {
        const int rows = RowsShown(dialog);
        // Waits until a visible box shows a count at or above the threshold. With atRows 0 this is
        // the first poll that finds the box.
        if (rows < 0 || rows < cancelCase.atRows) return false;
        TProgressBox* box = dialog.ProgressBox();
        if (cancelCase.way == cwClick) QTest::mouseClick(box->CancelButton, Qt::LeftButton);
        if (cancelCase.way == cwEscape) QTest::keyClick(box, Qt::Key_Escape);
        // close() on the box stands for the window's close button.
        if (cancelCase.way == cwCloseButton) box->close();
        // Records the count the box showed when the user stopped, so the test can confirm the
        // threshold was really reached.
        stoppedAt = rows;
        return true;
    });
    bool boxGone = false;
    bool inTransactionAtTheMessage = true;
    QWidget* focusAtTheMessage = nullptr;
    m_boxes.onMessage = [&](const std::string&) {
        boxGone = dialog.ProgressBox() == nullptr;
        // Read at the moment of the message: false here means the rollback finished before the
        // failure was shown.
        inTransactionAtTheMessage = dialog.DbDes.InTransaction();
        focusAtTheMessage = dialog.focusWidget();
    };
    // Focus starts on the destination table box, so the test can tell that the message left the
    // focus alone and that only afterwards did it move to the button.
    dialog.CBTabDes->setFocus();
    Copy("Lento", "lenta", destinationAlias);

    EXPECT_EQ(m_boxes.messages, std::vector<std::string>{kCancelled});
    EXPECT_GE(stoppedAt, cancelCase.atRows);
    EXPECT_TRUE(boxGone);
    // Rolled back before the message, which moves no focus.
    EXPECT_FALSE(inTransactionAtTheMessage);
    EXPECT_EQ(focusAtTheMessage, dialog.CBTabDes);
    EXPECT_FALSE(dialog.DbDes.InTransaction());
    EXPECT_EQ(dialog.focusWidget(), dialog.BtCopiar);
    if (server) {
        // The dialog's destination connection is closed first, and the server rows are then read
        // through the test's own database.
        dialog.DbDes.Close();
        EXPECT_EQ(server->Query("SELECT id, nome FROM lenta ORDER BY id"), kOldRows);
    } else {
        EXPECT_EQ(DestinationRows(), kOldRows);
    }
}

// The thresholds run 0, 700 and kRows. A cancel requested after the box already shows all 1000
// rows must still roll back and report the cancellation.
INSTANTIATE_TEST_SUITE_P(CopyProgress, TCancelTest,
                         ::testing::Values(TCancelCase{"ClickAsSoonAsTheBoxShows", cwClick, 0, false},
                                           TCancelCase{"EscapeMidwayIntoPostgres", cwEscape, kRows * 7 / 10, true},
                                           TCancelCase{"CloseButtonAfterTheLastRow", cwCloseButton, kRows, false},
                                           TCancelCase{"ClickAfterTheLastRowIntoPostgres", cwClick, kRows, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Input as the window system delivers it, or sent straight to the controls as
// another program might: Tab would leave the destination's database box and
// connect it anew under the copy, typing would change a table's name, and the
// button would start a second copy.
struct TInputCase {
    const char* name;
    void (*typeAndPress)(TF_Traslado& dialog);
    // Only window-delivered input is required to leave focus where it was.
    bool focusStays;  // a press sent straight to a control moves the focus on its way
};

void PrintTo(const TInputCase& inputCase, std::ostream* out) {
    *out << inputCase.name;
}

class TInputDuringCopyTest : public TCopyProgressTest, public ::testing::WithParamInterface<TInputCase> {};

TEST_P(TInputDuringCopyTest, ReachesNoHandler) {
    const TInputCase& inputCase = GetParam();
    TF_Traslado& dialog = Dialog();
    // A valid destination alias is typed and focused in the database box, so a stray Tab would
    // leave that box during the copy.
    dialog.CBBcoDes->setEditText(QStringLiteral("Destino"));
    dialog.CBBcoDes->setFocus();
    bool typedBeforeTheBox = false;
    QWidget* focusWithTheBox = nullptr;
    // The input is sent twice: once on the first poll, before any box exists, and again once the
    // box shows a count, when the focus is recorded.
    TWhileBusy during([&] {
        if (!typedBeforeTheBox) {
            typedBeforeTheBox = true;
            inputCase.typeAndPress(dialog);
            return false;
        }
        if (RowsShown(dialog) < 0) return false;
        inputCase.typeAndPress(dialog);
        focusWithTheBox = dialog.focusWidget();
        return true;
    });
    Copy("Lento", "lenta", "Destino");

    EXPECT_TRUE(typedBeforeTheBox);
    // A single success message means the pressed button started no second copy. The unchanged
    // texts mean the typed characters reached neither combo box.
    EXPECT_EQ(m_boxes.messages, std::vector<std::string>{kSuccess});
    EXPECT_EQ(DestinationRows().size(), static_cast<std::size_t>(kRows));
    EXPECT_EQ(dialog.CBBcoDes->currentText(), QStringLiteral("Destino"));
    EXPECT_EQ(dialog.CBTabOri->currentText(), QStringLiteral("lenta"));
    if (inputCase.focusStays) {
        EXPECT_EQ(focusWithTheBox, dialog.CBBcoDes);
        EXPECT_EQ(dialog.focusWidget(), dialog.CBBcoDes);
    }
}

INSTANTIATE_TEST_SUITE_P(CopyProgress, TInputDuringCopyTest,
                         ::testing::Values(TInputCase{"ThroughTheWindow",
                                                      [](TF_Traslado& dialog) {
                                                          // Events go to the QWindow, so they take the path of
                                                          // real window-system input. The click point is
                                                          // mapped into dialog coordinates, which are the
                                                          // window's own coordinates.
                                                          QWindow* window = dialog.windowHandle();
                                                          QTest::keyClick(window, 'x');
                                                          QTest::keyClick(window, Qt::Key_Tab);
                                                          QTest::mouseClick(
                                                              window, Qt::LeftButton, {},
                                                              dialog.BtCopiar->mapTo(&dialog,
                                                                                     dialog.BtCopiar->rect().center()));
                                                      },
                                                      true},
                                           TInputCase{"StraightToTheControls",
                                                      [](TF_Traslado& dialog) {
                                                          // These events are sent straight to the widgets
                                                          // without passing through the window.
                                                          QTest::keyClicks(dialog.CBTabOri, QStringLiteral("xy"));
                                                          QTest::keyClick(dialog.CBBcoDes, Qt::Key_Tab);
                                                          QTest::mouseClick(dialog.BtCopiar, Qt::LeftButton);
                                                      },
                                                      false}),
                         [](const auto& info) { return std::string(info.param.name); });

// When the close request comes: 0 before the box shows, 1 with the box, 2 at the message.
struct TCloseCase {
    const char* name;
    int when;
    const char* message;
    std::size_t rows;  // in the destination afterwards
};

void PrintTo(const TCloseCase& closeCase, std::ostream* out) {
    *out << closeCase.name;
}

class TCloseDuringCopyTest : public TCopyProgressTest, public ::testing::WithParamInterface<TCloseCase> {};

TEST_P(TCloseDuringCopyTest, CancelsTheCopyAndClosesOnceItsMessageIsAnswered) {
    const TCloseCase& closeCase = GetParam();
    TF_Traslado& dialog = Dialog();
    std::vector<bool> closed;
    TWhileBusy during([&] {
        if (closeCase.when == 0 || (closeCase.when == 1 && RowsShown(dialog) >= 0)) {
            // dialog.close() returns false when the close is refused, and each attempt's result is
            // collected.
            closed.push_back(dialog.close());
            return true;
        }
        // For when == 2 nothing is done while the copy runs; the close request is made from
        // onMessage instead.
        return closeCase.when == 2;
    });
    bool visibleAtTheMessage = false;
    m_boxes.onMessage = [&](const std::string&) {
        if (closeCase.when == 2) closed.push_back(dialog.close());
        visibleAtTheMessage = dialog.isVisible();
    };
    Copy("Lento", "lenta", "Destino");

    // Exactly one close request was made, and it was refused.
    EXPECT_EQ(closed, std::vector<bool>{false});
    EXPECT_EQ(m_boxes.messages, std::vector<std::string>{closeCase.message});
    EXPECT_TRUE(visibleAtTheMessage);
    // The dialog hides later on its own, once the message has been answered.
    EXPECT_TRUE(WaitFor([&] { return !dialog.isVisible(); }));
    EXPECT_FALSE(dialog.DbOri.Connected() || dialog.DbDes.Connected());
    // Cancelled cases leave the single old row; the close at the message comes after a finished
    // copy, so it leaves kRows rows.
    EXPECT_EQ(DestinationRows().size(), closeCase.rows);
}

// Closing before the box or with the box cancels the copy. Closing at the outcome message arrives
// after the copy has succeeded, so it reports success.
INSTANTIATE_TEST_SUITE_P(CopyProgress, TCloseDuringCopyTest,
                         ::testing::Values(TCloseCase{"BeforeTheBoxShows", 0, kCancelled, 1},
                                           TCloseCase{"WithTheBox", 1, kCancelled, 1},
                                           TCloseCase{"AtTheOutcomesMessage", 2, kSuccess, kRows}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TEndCase {
    const char* name;
    std::function<void()> ask;
};

void PrintTo(const TEndCase& endCase, std::ostream* out) {
    *out << endCase.name;
}

class TEndDuringCopyTest : public TCopyProgressTest, public ::testing::WithParamInterface<TEndCase> {};

TEST_P(TEndDuringCopyTest, WaitsForTheCopysOutcome) {
    TF_Traslado& dialog = Dialog();
    int ends = 0;
    std::size_t messagesAtTheEnd = 0;
    // The callback counts each ending of the program and notes how many messages existed by then.
    TTermination termination([&] {
        ++ends;
        messagesAtTheEnd = m_boxes.messages.size();
    });
    bool asked = false;
    int endsWithTheBox = -1;
    TWhileBusy during([&] {
        // The end is requested on the first poll, before the box shows. Later polls record how
        // many ends have happened once the box is up, and the test expects none yet.
        if (!asked) {
            asked = true;
            GetParam().ask();
            return false;
        }
        if (RowsShown(dialog) < 0) return false;
        endsWithTheBox = ends;
        return true;
    });
    Copy("Lento", "lenta", "Destino");

    EXPECT_EQ(endsWithTheBox, 0);
    EXPECT_EQ(m_boxes.messages, std::vector<std::string>{kSuccess});
    // The end comes only after the copy, and messagesAtTheEnd equal to 1 means it came after the
    // success message.
    EXPECT_TRUE(WaitFor([&] { return ends == 1; }));
    EXPECT_EQ(messagesAtTheEnd, 1u);
    EXPECT_EQ(DestinationRows().size(), static_cast<std::size_t>(kRows));
}

INSTANTIATE_TEST_SUITE_P(
    CopyProgress, TEndDuringCopyTest,
    ::testing::Values(TEndCase{"TerminationSignal", [] { raise(SIGTERM); }},
                      TEndCase{"EndOfSession", [] { QCoreApplication::postEvent(qApp, new QEvent(QEvent::Quit)); }}),
    [](const auto& info) { return std::string(info.param.name); });

struct TBoxCase {
    const char* name;
    copy::TCopyProgress progress;
    const char* rows;
    const char* rate;
    const char* timeLeft;
    int barValue;  // 0 of 0: the bar only shows that the copy goes on
    int barMaximum;
};

void PrintTo(const TBoxCase& boxCase, std::ostream* out) {
    *out << boxCase.name;
}

class TProgressBoxTest : public ::testing::TestWithParam<TBoxCase> {};

TEST_P(TProgressBoxTest, ShowsTheReportInOneShape) {
    const TBoxCase& boxCase = GetParam();
    TProgressBox box(nullptr, boxCase.progress);
    EXPECT_EQ(box.RowsLabel->text().toStdString(), boxCase.rows);
    EXPECT_EQ(box.RateLabel->text().toStdString(), boxCase.rate);
    EXPECT_EQ(box.TimeLeftLabel->text().toStdString(), boxCase.timeLeft);
    EXPECT_FALSE(box.Bar->isHidden());
    EXPECT_EQ(box.Bar->maximum(), boxCase.barMaximum);
    if (boxCase.barMaximum > 0) {
        EXPECT_EQ(box.Bar->value(), boxCase.barValue);
    }
    // The same size as a box that shows a copy with an estimate from the start,
    // so that nothing moves as reports and phases come.
    TProgressBox estimated(nullptr, {5, 10, 1.0});
    // adjustSize fits each box to its size hint. The sizes are compared again after the report
    // changes, so the layout must not grow or shrink between shapes.
    box.adjustSize();
    estimated.adjustSize();
    EXPECT_EQ(box.size(), estimated.size());
    box.ShowProgress({5, 10, 1.0});
    box.adjustSize();
    EXPECT_EQ(box.size(), estimated.size());
}

// The cases bear out that the first value is the rows copied, the second the estimate, and the
// third the seconds elapsed. For WithEstimate, 2500 / 5.0 gives 500 rows per second, (10000 −
// 2500) / 500 gives 15 s, and 2500 / 10000 of 1000 gives a bar value of 250. For HoursLeft,
// 3661000 / 1000 gives 3661 s, shown as 1:01:01. For WithoutEstimate, 1234567 / 10 is rounded to
// 123.457. A passed estimate or zero time shows "desconhecido".
INSTANTIATE_TEST_SUITE_P(
    CopyProgress, TProgressBoxTest,
    ::testing::Values(
        TBoxCase{"Emptying", {0, 10000, 0.0, copy::cpEmptying}, "Linhas copiadas: 0 de cerca de 10.000",
                 "Linhas por segundo: 0", "Esvaziando a tabela de destino", 0, 0},
        TBoxCase{"WithoutEstimate", {1234567, std::nullopt, 10.0}, "Linhas copiadas: 1.234.567",
                 "Linhas por segundo: 123.457", "Tempo restante: desconhecido", 0, 0},
        TBoxCase{"WithEstimate", {2500, 10000, 5.0}, "Linhas copiadas: 2.500 de cerca de 10.000",
                 "Linhas por segundo: 500", "Tempo restante: 0:00:15", 250, 1000},
        TBoxCase{"HoursLeft", {1000, 3662000, 1.0}, "Linhas copiadas: 1.000 de cerca de 3.662.000",
                 "Linhas por segundo: 1.000", "Tempo restante: 1:01:01", 0, 1000},
        TBoxCase{"EstimatePassed", {12000, 10000, 3.0}, "Linhas copiadas: 12.000 de cerca de 10.000",
                 "Linhas por segundo: 4.000", "Tempo restante: desconhecido", 0, 0},
        TBoxCase{"NoTimeYet", {0, 100, 0.0}, "Linhas copiadas: 0 de cerca de 100", "Linhas por segundo: 0",
                 "Tempo restante: desconhecido", 0, 1000},
        TBoxCase{"Committing", {10000, 10000, 4.0, copy::cpCommitting}, "Linhas copiadas: 10.000 de cerca de 10.000",
                 "Linhas por segundo: 2.500", "Gravando", 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Each way gets a fresh box, and the box is shown and exposed so that key events reach it.
TEST(ProgressBox, EscapeAndTheButtonAskOnceAndTheBoxStaysEnterDoesNot) {
    for (const char* way : {"Escape", "Button", "Enter"}) {
        TProgressBox box(nullptr, {10, std::nullopt, 1.0});
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box)) << way;
        if (std::string(way) == "Escape") QTest::keyClick(&box, Qt::Key_Escape);
        if (std::string(way) == "Button") QTest::mouseClick(box.CancelButton, Qt::LeftButton);
        if (std::string(way) == "Enter") QTest::keyClick(&box, Qt::Key_Return);
        // Escape and the button must cancel. Enter must not cancel.
        const bool cancels = std::string(way) != "Enter";
        EXPECT_EQ(box.Cancelled(), cancels) << way;
        // The button is disabled after the first cancel, so the cancel can be asked only once.
        EXPECT_EQ(box.CancelButton->isEnabled(), !cancels) << way;
        EXPECT_TRUE(box.isVisible()) << way;
    }
}

}  // namespace
