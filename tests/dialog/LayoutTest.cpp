/*
 * Checks the dialog's look on the shown fixture: each control's parent, place and caption against
 * a fixed table, the group boxes' frames by sampling pixels of their grabbed images, the window's
 * frame, flags and font, scrolling when the window shrinks, and how the combo boxes take typed
 * text. Parameterised tests check the layout functions directly: ScaledPlace rounding a rectangle
 * to a text height, and DialogFont following display density. The table of places holds only at
 * the design text height, which the first test asserts before anything else.
 */
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <limits>

#include "DialogFixture.h"
#include "dialog/GroupBoxStyle.h"
#include "dialog/Layout.h"

namespace {

// One expected control: its object name, its parent's object name, its geometry in the parent's
// coordinates, and its title, null for controls that have none.
struct TControlRow {
    const char* name;
    const char* parent;
    QRect place;
    const char* caption;
};

// The controls as the layout draws them, relative to their parents.
const TControlRow kControls[] = {
    {"GroupBox1", "ClientArea", {8, 9, 253, 120}, "Origem dos Dados "},
    {"GroupBox3", "GroupBox1", {8, 14, 236, 43}, "Banco  "},
    {"CBBcoOri", "GroupBox3", {2, 13, 231, 21}, nullptr},
    {"GroupBox4", "GroupBox1", {6, 62, 239, 44}, "Tabela  "},
    {"CBTabOri", "GroupBox4", {2, 16, 233, 21}, nullptr},
    {"GroupBox2", "ClientArea", {283, 8, 253, 121}, "Destino dos Dados "},
    {"GroupBox5", "GroupBox2", {8, 14, 237, 43}, "Banco  "},
    {"CBBcoDes", "GroupBox5", {6, 15, 226, 21}, nullptr},
    {"GroupBox6", "GroupBox2", {8, 63, 237, 45}, "Tabela  "},
    {"CBTabDes", "GroupBox6", {2, 15, 231, 21}, nullptr},
    {"BtCopiar", "ClientArea", {240, 144, 75, 25}, "&Copiar"},
};

using TLayoutTest = TShownDialogTest;

TEST_F(TLayoutTest, EveryControlSitsWhereTheLayoutPutsIt) {
    // The table holds at the design metrics only.
    ASSERT_EQ(QFontMetrics(Dialog().font()).height(), layout::kDesignTextHeight);
    for (const TControlRow& row : kControls) {
        // Tags each failure with the control's name, so a bad row can be told apart inside the
        // loop.
        SCOPED_TRACE(row.name);
        auto* control = Dialog().findChild<QWidget*>(QString::fromLatin1(row.name));
        ASSERT_NE(control, nullptr);
        // The parent is compared by object name, so a control placed in another frame fails even
        // when its coordinates match.
        EXPECT_EQ(control->parentWidget()->objectName(), QString::fromLatin1(row.parent));
        EXPECT_EQ(control->geometry(), row.place);
        EXPECT_TRUE(control->isVisible());
        EXPECT_TRUE(control->isEnabled());
        // Only group boxes carry a caption in the table; they must also refuse the focus.
        if (auto* box = qobject_cast<QGroupBox*>(control)) {
            EXPECT_EQ(box->title(), QString::fromUtf8(row.caption));
            EXPECT_EQ(box->focusPolicy(), Qt::NoFocus);
        }
    }
    EXPECT_EQ(Dialog().BtCopiar->text(), QStringLiteral("&Copiar"));
}

// How dark a pixel is, 0 (white) to 255 (black).
int Darkness(const QImage& image, int x, int y) {
    // qGray gives 0 for black and 255 for white, so subtracting from 255 makes darker pixels
    // larger; the checks below compare differences of this value.
    return 255 - qGray(image.pixel(x, y));
}

TEST_F(TLayoutTest, FramesRunThroughTheirCaptionsAndAroundTheirComboBoxes) {
    const int textHeight = QFontMetrics(Dialog().font()).height();
    // The y of each box's top frame line for this text height; every box shares the dialog's font,
    // so one value serves all of them.
    const int line = TGroupBoxStyle::FrameLine(textHeight);
    for (QGroupBox* box : {Dialog().GroupBox3, Dialog().GroupBox4, Dialog().GroupBox5, Dialog().GroupBox6}) {
        SCOPED_TRACE(box->objectName().toStdString());
        auto* combo = box->findChild<QComboBox*>();
        ASSERT_NE(combo, nullptr);
        // The combo box sits inside the frame, below the caption.
        const QRect place = combo->geometry();
        // The combo box must start below both the frame line and the caption's full height, and
        // stay more than one pixel inside the other three edges, where the frame is drawn.
        EXPECT_GT(place.top(), line);
        EXPECT_GE(place.top(), textHeight);
        EXPECT_GT(place.left(), 1);
        EXPECT_LT(place.right(), box->width() - 1);
        EXPECT_LT(place.bottom(), box->height() - 1);
        // And the frame shows on all four sides, its top line level with the
        // middle of the caption and broken by it, blanks included.
        const QImage image = box->grab().toImage();
        const QFontMetrics metrics(box->font());
        const int captionEnd = TGroupBoxStyle::kCaptionLeft + metrics.horizontalAdvance(box->title());
        // A point three pixels below the top line, in the middle of the box, gives the background
        // that frame pixels are compared against.
        const int inside = Darkness(image, box->width() / 2, line + 3);
        // Five sample points: the top line ten pixels past the caption and ten before the right
        // edge, the middle of the left and right edges, and the middle of the bottom edge; each
        // must be darker than the background by more than 15.
        const QPoint edges[] = {{captionEnd + 10, line},
                                {box->width() - 10, line},
                                {1, box->height() / 2},
                                {box->width() - 1, box->height() / 2},
                                {box->width() / 2, box->height() - 1}};
        for (const QPoint& edge : edges) {
            EXPECT_GT(Darkness(image, edge.x(), edge.y()), inside + 15) << edge.x() << "," << edge.y();
        }
        // Titles such as "Banco  " end in blanks; the last blank's width before captionEnd must
        // stay near the background on the line, showing the caption's gap covers its trailing
        // blanks too.
        for (int x = captionEnd - metrics.horizontalAdvance(QLatin1Char(' ')); x < captionEnd; ++x) {
            EXPECT_LT(Darkness(image, x, line), inside + 5) << x;
        }
    }
    // The outer frames' lines run clear of the inner captions.
    for (QGroupBox* box : {Dialog().GroupBox1, Dialog().GroupBox2}) {
        const QImage image = box->grab().toImage();
        // Ten pixels from the right edge, the outer box's pixel at the inner line's height must be
        // darker than the one three pixels below it.
        EXPECT_GT(Darkness(image, box->width() - 10, line), Darkness(image, box->width() - 10, line + 3) + 15);
    }
}

TEST_F(TLayoutTest, WindowOpensAtItsDesignedFrame) {
    EXPECT_EQ(Dialog().windowTitle(), QStringLiteral("Copia de dados de tabelas"));
    // frameGeometry, not geometry, is compared, so the numbers are the whole window's place
    // including any frame the platform draws.
    EXPECT_EQ(Dialog().frameGeometry(), QRect(152, 133, 550, 214));
    const Qt::WindowFlags flags = Dialog().windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    // Without the fixed-size hint the window can be resized, which the scrolling test depends on.
    EXPECT_FALSE(flags.testFlag(Qt::MSWindowsFixedSizeDialogHint));
    EXPECT_EQ(Dialog().windowState(), Qt::WindowNoState);
    EXPECT_EQ(Dialog().font().pixelSize(), 11);
    // No icon of its own: the application's shows.
    EXPECT_EQ(Dialog().windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
    EXPECT_FALSE(QApplication::windowIcon().isNull());
}

TEST_F(TLayoutTest, SmallerWindowScrollsAndMovesNoControl) {
    auto* scroller = Dialog().findChild<QScrollArea*>();
    ASSERT_NE(scroller, nullptr);
    EXPECT_FALSE(scroller->horizontalScrollBar()->isVisible());
    // Shrinking below the controls' extent brings in both scroll bars instead of squeezing the
    // layout; the button keeps its table place.
    Dialog().resize(300, 120);
    // The scroll bars appear only after layout events have run, so the check waits rather than
    // reading at once.
    ASSERT_TRUE(WaitFor([&] { return scroller->horizontalScrollBar()->isVisible(); }));
    EXPECT_TRUE(scroller->verticalScrollBar()->isVisible());
    EXPECT_EQ(Dialog().BtCopiar->geometry(), QRect(240, 144, 75, 25));

    // Growing past the content hides the scroll bars again and still leaves the controls at their
    // table places instead of stretching them.
    Dialog().resize(900, 500);
    ASSERT_TRUE(WaitFor([&] { return !scroller->horizontalScrollBar()->isVisible(); }));
    EXPECT_EQ(Dialog().GroupBox2->geometry(), QRect(283, 8, 253, 121));
    Dialog().showMaximized();
    EXPECT_TRUE(WaitFor([&] { return Dialog().isMaximized(); }));
}

TEST_F(TLayoutTest, ComboBoxesTakeAnyTextAndKeepTheirOrder) {
    for (QComboBox* box : {Dialog().CBBcoOri, Dialog().CBTabOri, Dialog().CBBcoDes, Dialog().CBTabDes}) {
        SCOPED_TRACE(box->objectName().toStdString());
        EXPECT_TRUE(box->isEditable());
        EXPECT_EQ(box->insertPolicy(), QComboBox::NoInsert);
        EXPECT_EQ(box->maxVisibleItems(), 8);
        EXPECT_EQ(box->completer(), nullptr);
        // The largest int as maximum length means the edit sets no limit of its own on typed
        // names.
        EXPECT_EQ(box->lineEdit()->maxLength(), std::numeric_limits<int>::max());
    }
    // Enter keeps a typed name out of the list, and a prefix is not completed.
    QComboBox* box = Dialog().CBTabDes;
    // Items added out of alphabetical order show that the box keeps insertion order.
    box->addItems({QStringLiteral("zeta"), QStringLiteral("alfa")});
    TypeInto(box, QStringLiteral("al"));
    // With NoInsert and no completer, Enter leaves "al" as typed instead of completing it to
    // "alfa" or adding it to the list.
    Press(Qt::Key_Return);
    EXPECT_EQ(box->currentText(), QStringLiteral("al"));
    EXPECT_EQ(Items(box), QStringList({QStringLiteral("zeta"), QStringLiteral("alfa")}));
}

// One scaling case: a name for the test, the design rectangle, the text height to scale to, and
// the expected rectangle.
struct TScaleCase {
    const char* name;
    QRect place;
    int textHeight;
    QRect scaled;
};

// Prints only the case's name, so gtest names a failing case instead of dumping its bytes.
void PrintTo(const TScaleCase& scale, std::ostream* out) {
    *out << scale.name;
}

class TScaledPlaceTest : public ::testing::TestWithParam<TScaleCase> {};

TEST_P(TScaledPlaceTest, EdgesScaleAndRoundOneByOne) {
    EXPECT_EQ(layout::ScaledPlace(GetParam().place, GetParam().textHeight), GetParam().scaled);
}

// Height 13 leaves a place unchanged, as the first case shows. For 10: left 8*10/13 = 6.15 -> 6,
// right 261*10/13 = 200.8 -> 201, width 195; top 9 -> 6.9 -> 7, bottom 129 -> 99.2 -> 99, height
// 92.
INSTANTIATE_TEST_SUITE_P(
    Layout, TScaledPlaceTest,
    ::testing::Values(TScaleCase{"DesignHeightKeepsPlace", {240, 144, 75, 25}, 13, {240, 144, 75, 25}},
                      // 16/13: left 295.4 -> 295, right 387.7 -> 388, so the width is 93, not round(92.3).
                      TScaleCase{"LargerFontGrowsEachEdge", {240, 144, 75, 25}, 16, {295, 177, 93, 31}},
                      TScaleCase{"SmallerFontShrinks", {8, 9, 253, 120}, 10, {6, 7, 195, 92}}),
    [](const auto& info) { return std::string(info.param.name); });

// The expected sizes equal 11*dpi/96 rounded: 11*120/96 = 13.75 -> 14, 11*144/96 = 16.5 -> 17.
TEST(DialogFont, FollowsTheDisplayDensity) {
    EXPECT_EQ(layout::DialogFont(96).pixelSize(), 11);
    EXPECT_EQ(layout::DialogFont(120).pixelSize(), 14);
    EXPECT_EQ(layout::DialogFont(144).pixelSize(), 17);
}

}  // namespace
