#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QWheelEvent>

#include "DialogFixture.h"

namespace {

// Turns the wheel by one notch (down when `steps` is negative) over the middle
// of `box`; whether someone took the turn.
bool TurnWheel(QComboBox* box, int steps) {
    const QPointF middle = QRectF(box->rect()).center();
    QWheelEvent wheel(middle, box->mapToGlobal(middle), QPoint(), QPoint(0, 120 * steps), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(box, &wheel);
    return wheel.isAccepted();
}

using TComboBoxWheelTest = TShownDialogTest;

// The text of a database box is what its side connects to when the focus
// leaves it: a wheel turned over a box without the focus must not change it.
TEST_F(TComboBoxWheelTest, TurnsOnlyTheBoxThatHasTheFocus) {
    TF_Traslado& dialog = Dialog();
    TypeInto(dialog.CBBcoDes, QStringLiteral("Destino"));
    TypeInto(dialog.CBBcoOri, QStringLiteral("Origem"));
    ASSERT_EQ(Focused(), dialog.CBBcoOri);
    for (int steps : {-1, -1, 1, 1, 1}) {
        EXPECT_FALSE(TurnWheel(dialog.CBBcoDes, steps)) << "the box took the turn, not its parent";
    }
    EXPECT_EQ(dialog.CBBcoDes->currentText(), QStringLiteral("Destino"));
    EXPECT_EQ(Focused(), dialog.CBBcoOri);
    // The box with the focus turns as a combo box does: from no item picked,
    // to the first, then the second.
    EXPECT_TRUE(TurnWheel(dialog.CBBcoOri, -1));
    EXPECT_TRUE(TurnWheel(dialog.CBBcoOri, -1));
    EXPECT_EQ(dialog.CBBcoOri->currentText(), QStringLiteral("Destino"));
    EXPECT_TRUE(m_boxes.messages.empty());
}

// Alias and table names longer than the boxes.
class TLongNameTest : public TShownDialogTest {
protected:
    std::string ExtraAliases() override {
        const std::string dir = m_dir.Path().string();
        testsupport::TSqliteFile tables(m_dir / "longa.db");
        tables.Exec("CREATE TABLE curta (id INTEGER); CREATE TABLE \"" + LongTable().toStdString() +
                    "\" (id INTEGER);");
        return "[" + LongAlias().toStdString() + "]\nTYPE=SQLITE\nPATH=" + dir + "/longa.db\n[" +
               HugeAlias().toStdString() + "]\nTYPE=SQLITE\nPATH=" + dir + "/longa.db\n";
    }
    static QString LongAlias() { return QStringLiteral("Banco_de_dados_de_vendas_da_filial_de_Campinas_2024"); }
    static QString LongTable() { return QStringLiteral("movimentacao_de_estoque_consolidada_por_filial_e_mes"); }
    static QString HugeAlias() { return QString(600, QLatin1Char('H')); }

    // Opens the box's list; the width of its window.
    int OpenListWidth(QComboBox* box) {
        box->showPopup();
        EXPECT_TRUE(WaitFor([&] { return box->view()->isVisible(); }));
        const QWidget* popup = box->view()->window();
        EXPECT_TRUE(box->screen()->availableGeometry().contains(popup->geometry())) << popup->x();
        const int width = popup->width();
        box->hidePopup();
        return width;
    }
};

TEST_F(TLongNameTest, ListOpensAsWideAsItsLongestNameWithinTheScreen) {
    TF_Traslado& dialog = Dialog();
    const QFontMetrics metrics(dialog.CBBcoOri->view()->font());
    const int screenWidth = dialog.screen()->availableGeometry().width();
    ASSERT_LT(metrics.horizontalAdvance(LongAlias()), screenWidth);
    ASSERT_GT(metrics.horizontalAdvance(HugeAlias()), screenWidth);
    // The aliases' list holds one name wider than the screen: it fills the screen's width.
    EXPECT_EQ(OpenListWidth(dialog.CBBcoOri), screenWidth);

    // The tables' list: as wide as its longest name, no narrower than its box.
    TypeInto(dialog.CBBcoOri, LongAlias());
    Press(Qt::Key_Tab);
    ASSERT_EQ(Focused(), dialog.CBTabOri);
    ASSERT_EQ(Items(dialog.CBTabOri), (QStringList{QStringLiteral("curta"), LongTable()}));
    const int width = OpenListWidth(dialog.CBTabOri);
    EXPECT_GE(width, metrics.horizontalAdvance(LongTable()));
    EXPECT_LE(width, metrics.horizontalAdvance(LongTable()) + 40);
    EXPECT_GT(width, dialog.CBTabOri->width());
    // A list of short names keeps the box's width.
    EXPECT_GE(OpenListWidth(dialog.CBBcoDes), dialog.CBBcoDes->width());
    EXPECT_TRUE(m_boxes.messages.empty());
}

TEST_F(TLongNameTest, TextThatDoesNotFitIsTheBoxsTooltip) {
    TF_Traslado& dialog = Dialog();
    struct TCase {
        const char* name;
        QString text;
        bool tooltip;
    };
    const std::vector<TCase> cases = {
        {"ShortName", QStringLiteral("Origem"), false}, {"LongName", LongAlias(), true}, {"Empty", QString(), false}};
    for (const TCase& c : cases) {
        TypeInto(dialog.CBBcoDes, c.text);
        // Typing nothing leaves the old text selected; Delete takes it away.
        if (c.text.isEmpty()) Press(Qt::Key_Delete);
        EXPECT_EQ(dialog.CBBcoDes->toolTip(), c.tooltip ? c.text : QString()) << c.name;
    }
    // A name picked from the list, too.
    dialog.CBBcoDes->setCurrentIndex(dialog.CBBcoDes->findText(LongAlias()));
    EXPECT_EQ(dialog.CBBcoDes->toolTip(), LongAlias());
    dialog.CBBcoDes->setCurrentIndex(0);
    EXPECT_EQ(dialog.CBBcoDes->toolTip(), QString());
}

}  // namespace
