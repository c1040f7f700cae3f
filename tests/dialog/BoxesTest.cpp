/*
 * Drives the message, error and login dialogs through a real Qt event loop. Before calling exec(),
 * each test arms WhenShown, whose zero-delay timer runs inside the modal loop, inspects the active
 * modal widget and closes it with a key. TMessageBoxTest runs every case for both the information
 * and the error kind, checking buttons, window flags, centring on the available screen area and
 * text wrapping. The last tests go through StandardBoxes and the TShownDialogTest fixture, whose
 * m_boxes records the texts shown, including ones holding a NUL byte.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>
#include <QtMath>
#include <QtTest/QTest>
#include <functional>

#include "DialogFixture.h"
#include "dbaccess/Errors.h"
#include "dialog/BoxWindow.h"
#include "dialog/Boxes.h"
#include "dialog/LoginDialog.h"
#include "dialog/MessageBox.h"

namespace {

// Runs `look` on the modal box once it is shown, then closes it with `key`.
void WhenShown(const std::function<void(QWidget&)>& look, Qt::Key key = Qt::Key_Escape) {
    // singleShot with 0 queues the lambda, so it runs once exec() has entered its own loop. It
    // must be armed before exec(), which does not return until the box closes.
    QTimer::singleShot(0, [look, key] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        // Waiting for exposure makes geometry and visibility reflect the shown box rather than a
        // pending layout.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
        look(*box);
        // The key goes to the box itself; Escape (the default) and Return both end exec().
        QTest::keyClick(box, key);
    });
}

// The screen area free of panels, against which centring and fitting are measured.
QRect Available(const QWidget& box) {
    return box.screen()->availableGeometry();
}

// One parameter of TMessageBoxTest: a display name, the kind of box to build, and the window title
// it must show.
struct TKindCase {
    const char* name;
    TMessageBox::TKind kind;
    const char* caption;
};

// Lets gtest print just the case name when a parameterised test fails.
void PrintTo(const TKindCase& kind, std::ostream* out) {
    *out << kind.name;
}

class TMessageBoxTest : public ::testing::TestWithParam<TKindCase> {
protected:
    // The information kind is built by MakeMessageBox with its fixed caption. The error kind
    // passes its own caption, which the error case expects as the title.
    std::unique_ptr<TMessageBox> Make(QWidget* owner, const QString& text) {
        if (GetParam().kind == TMessageBox::mkInformation) return MakeMessageBox(owner, text);
        return MakeErrorBox(owner, QStringLiteral("traslado"), text);
    }
};

TEST_P(TMessageBoxTest, OneOkThatEnterAndEscapeBothPress) {
    QWidget owner;
    // Each key gets a fresh box, since both must close a box whose only button is OK.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        auto box = Make(&owner, QStringLiteral("Texto"));
        EXPECT_EQ(box->windowTitle().toStdString(), GetParam().caption);
        EXPECT_EQ(box->Kind(), GetParam().kind);
        EXPECT_EQ(box->Text(), QStringLiteral("Texto"));
        const auto buttons = box->findChildren<QPushButton*>();
        ASSERT_EQ(buttons.size(), 1);
        // The single push button must be the one exposed as OKButton, so no other button can take
        // Enter.
        EXPECT_EQ(buttons.front(), box->OKButton);
        EXPECT_EQ(box->OKButton->text(), QStringLiteral("OK"));
        EXPECT_TRUE(box->OKButton->isDefault());
        bool shown = false;
        // shown is set only if the modal widget seen by the timer is this very box.
        WhenShown([&](QWidget& shownBox) { shown = &shownBox == box.get(); }, key);
        box->exec();
        EXPECT_TRUE(shown);
        // After exec() returns, the box is hidden but still alive, held by the unique_ptr.
        EXPECT_FALSE(box->isVisible());
    }
}

TEST_P(TMessageBoxTest, IsADialogOfItsOwnerWithOnlyACloseButton) {
    QWidget owner;
    // The owner is shown so the box has a visible parent window to be a dialog of.
    owner.show();
    auto box = Make(&owner, QStringLiteral("Texto"));
    EXPECT_EQ(box->parentWidget(), &owner);
    const Qt::WindowFlags flags = box->windowFlags();
    // WindowType_Mask separates the window type from the hint bits tested next.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    WhenShown([&](QWidget& shown) {
        // Equal minimum and maximum sizes mean the box cannot be resized. Its frame must also sit
        // centred on the available screen area.
        EXPECT_EQ(shown.minimumSize(), shown.maximumSize());
        EXPECT_EQ(shown.frameGeometry().center(), Available(shown).center());
    });
    box->exec();
}

TEST_P(TMessageBoxTest, LongTextWrapsInsideTheScreen) {
    QWidget owner;
    // A connect message naming an alias of 400 characters, one unbroken word.
    const QString alias(400, QLatin1Char('x'));
    const QString message =
        QStringLiteral("Erro ao tentar conectar com o banco de dados Origem: Alias desconhecido: '%1'").arg(alias);
    // And a text far taller than any screen.
    QString tall;
    for (int line = 0; line < 400; ++line) tall += QStringLiteral("Linha %1 de um texto longo\n").arg(line);
    for (const QString& text : {message, tall}) {
        auto box = Make(&owner, text);
        WhenShown([&](QWidget& shown) {
            // The whole frame must fit in the available area; on failure its width is printed.
            EXPECT_TRUE(Available(shown).contains(shown.frameGeometry())) << shown.frameGeometry().width();
            // Every line fits the text's width: nothing is cut at the right edge.
            EXPECT_LE(box->TextView->document()->idealWidth(), box->TextView->viewport()->width());
            EXPECT_FALSE(box->TextView->horizontalScrollBar()->isVisible());
        });
        box->exec();
        // Wrapping leaves the stored text exactly as given.
        EXPECT_EQ(box->Text(), text);
    }
    // The tall one scrolls, the other is shown whole.
    auto wrapped = Make(&owner, message);
    // show() without exec() lays the box out, so scroll ranges can be read without a modal loop.
    wrapped->show();
    // A vertical range of zero means the message is shown whole. Its view must still be taller
    // than two lines, so the 400-character word was broken across lines.
    EXPECT_EQ(wrapped->TextView->verticalScrollBar()->maximum(), 0);
    EXPECT_GT(wrapped->TextView->document()->lineCount(), 0);
    EXPECT_GT(wrapped->TextView->height(), QFontMetrics(wrapped->TextView->font()).height() * 2);
    auto scrolled = Make(&owner, tall);
    scrolled->show();
    EXPECT_GT(scrolled->TextView->verticalScrollBar()->maximum(), 0);
}

TEST_P(TMessageBoxTest, ShortTextStandsOnOneLineAndLongerWrapsNearFiveHundredPixels) {
    QWidget owner;
    const QString oneLine = QStringLiteral("Cópia de dados executada com sucesso.");
    QString threeLines;
    // Appends words until the text is at least 1200 pixels wide in the owner's font; at a width
    // between 400 and 500 pixels it must take exactly three lines.
    while (QFontMetrics(owner.font()).horizontalAdvance(threeLines) < 1200) {
        threeLines += QStringLiteral("palavra ");
    }
    for (const QString& text : {oneLine, threeLines}) {
        auto box = Make(&owner, text);
        box->show();
        const QTextEdit& view = *box->TextView;
        const QFontMetrics metrics(view.font());
        // The whole text is in view, with no bar and no room to spare under it.
        EXPECT_FALSE(view.verticalScrollBar()->isVisible());
        EXPECT_EQ(view.verticalScrollBar()->maximum(), 0);
        // The view is as tall as the document, rounded up, so no room is left under the text.
        EXPECT_EQ(view.height(), qCeil(view.document()->size().height()));
        if (text == oneLine) {
            EXPECT_GE(view.width(), metrics.horizontalAdvance(text));
            EXPECT_EQ(view.height(), metrics.height());
            // The box holds the icon and the text, and is no taller than that needs.
            EXPECT_LE(box->height() - box->OKButton->height(), std::max(box->IconLabel->height(), view.height()) + 48);
        } else {
            // A longer text wraps at no more than 500 pixels but above 400.
            EXPECT_LE(view.width(), 500);
            EXPECT_GT(view.width(), 400);
            EXPECT_EQ(view.height(), 3 * metrics.height());
        }
    }
}

// Names each instantiation after TKindCase::name, so runs read as MessageBox and ErrorBox.
INSTANTIATE_TEST_SUITE_P(Boxes, TMessageBoxTest,
                         ::testing::Values(TKindCase{"MessageBox", TMessageBox::mkInformation, "Informação"},
                                           TKindCase{"ErrorBox", TMessageBox::mkError, "traslado"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The login dialog, given a database and user name, follows the same window rules as the message
// boxes. Escape closes it, so exec() returns Rejected.
TEST(LoginBox, IsADialogOfItsOwnerCentredWithOnlyACloseButton) {
    QWidget owner;
    owner.show();
    TLoginDialog login(&owner, QStringLiteral("BancoOri"), QStringLiteral("ana"));
    EXPECT_EQ(login.parentWidget(), &owner);
    EXPECT_EQ(login.windowFlags() & Qt::WindowType_Mask, Qt::Dialog);
    EXPECT_FALSE(login.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(login.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    WhenShown([&](QWidget& shown) {
        EXPECT_EQ(&shown, &login);
        EXPECT_EQ(shown.minimumSize(), shown.maximumSize());
        EXPECT_EQ(shown.frameGeometry().center(), Available(shown).center());
    });
    EXPECT_EQ(login.exec(), QDialog::Rejected);
}

TEST(StandardBoxes, ShowTheArrowOverABusyDialogAndOwnTheLoginBox) {
    QWidget owner;
    owner.show();
    // TWaitCursor sets a busy pointer for this scope. Each standard box must still show the arrow
    // while open, and the busy pointer must be back once they close.
    TWaitCursor busy;
    std::vector<Qt::CursorShape> shapes;
    QWidget* loginOwner = nullptr;
    // Records the pointer shape each box sees, and the parent of the login box when one appears.
    auto look = [&](QWidget& box) {
        shapes.push_back(PointerShape());
        if (qobject_cast<TLoginDialog*>(&box)) loginOwner = box.parentWidget();
    };
    // Each call needs its own WhenShown, because one single-shot timer serves one modal loop.
    WhenShown(look);
    StandardBoxes().Message(&owner, QStringLiteral("Texto"));
    WhenShown(look);
    StandardBoxes().Error(&owner, QStringLiteral("traslado"), QStringLiteral("Texto"));
    WhenShown(look);
    // Escape cancels the login box, so Login yields no credentials.
    EXPECT_EQ(StandardBoxes().Login(&owner, QStringLiteral("BancoOri"), QString()), std::nullopt);
    EXPECT_EQ(shapes, std::vector<Qt::CursorShape>(3, Qt::ArrowCursor));
    EXPECT_EQ(loginOwner, &owner);
    EXPECT_EQ(PointerShape(), Qt::WaitCursor);
}

// A NUL byte inside a value reaches the message whole, shown as "\0".
class TMessageTextTest : public TShownDialogTest {};

// The source value is text cast from a blob that holds a NUL. Copying it into an INTEGER column
// fails, and the message must keep the NUL, written as a backslash and 0, together with everything
// after it.
TEST_F(TMessageTextTest, NulInACopiedValueReachesTheMessageWhole) {
    {
        testsupport::TSqliteFile source(m_dir / "origem.db");
        source.Exec(
            "CREATE TABLE numero (id INTEGER, valor VARCHAR(10));"
            "INSERT INTO numero VALUES (1, CAST(x'34320037' AS TEXT));");
        testsupport::TSqliteFile destination(m_dir / "destino.db");
        destination.Exec("CREATE TABLE numero (id INTEGER, valor INTEGER);");
    }
    TF_Traslado& dialog = Dialog();
    ConnectSides("Origem", "Destino");
    dialog.CBTabOri->setEditText(QStringLiteral("numero"));
    dialog.CBTabDes->setEditText(QStringLiteral("numero"));
    // The copy starts here, and its failure is recorded in m_boxes.messages.
    QTest::mouseClick(dialog.BtCopiar, Qt::LeftButton);
    EXPECT_EQ(m_boxes.messages,
              std::vector<std::string>{"Erro ao tentar copiar dados: '42\\07' is not a valid integer value"});
}

TEST_F(TMessageTextTest, NulInAFailureThatEscapesAHandlerReachesTheErrorBoxWhole) {
    // An object whose handler fails with a message that names a value holding NUL.
    class TFailing : public QObject {
    protected:
        // Any event makes the handler throw, so one sent event shows how a failure escaping a
        // handler is reported.
        bool event(QEvent*) override {
            // Giving the length 3 keeps the embedded NUL, which a plain C-string literal would end
            // at.
            throw dbaccess::EDatabaseError(dbaccess::Format("Campo '%s' com erro", {std::string("a\0b", 3)}));
        }
    } failing;
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(&failing, &event);
    // The failure reaches m_boxes.errors instead of leaving sendEvent. The NUL is shown as a
    // backslash and 0, and a period is added at the end.
    EXPECT_EQ(m_boxes.errors, std::vector<std::string>{"Campo 'a\\0b' com erro."});
}

}  // namespace
