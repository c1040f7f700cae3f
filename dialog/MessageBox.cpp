#include "MessageBox.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>
#include <cmath>

#include "BoxWindow.h"
#include "Messages.h"

namespace {

// The widest the text runs before it wraps, as a common message box does.
constexpr int kPreferredTextWidth = 500;
// Room kept for the window manager's frame, which is not known before the box
// is shown.
constexpr int kFrameAllowance = 48;
// Room for the frame's buttons beside the caption, as Qt's own message box keeps.
constexpr int kCaptionAllowance = 50;

}  // namespace

TMessageBox::TMessageBox(QWidget* owner, TKind kind, const QString& caption, const QString& text)
    : QDialog(owner), m_kind(kind) {
    MakeBoxWindow(*this);
    setWindowTitle(caption);
    setModal(true);

    IconLabel = new QLabel(this);
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    const QStyle::StandardPixmap icon =
        kind == mkInformation ? QStyle::SP_MessageBoxInformation : QStyle::SP_MessageBoxCritical;
    IconLabel->setPixmap(style()->standardIcon(icon, nullptr, this).pixmap(iconSize, iconSize));
    IconLabel->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    // A read-only text view rather than a label: a label cannot break a word
    // that is wider than the box, nor scroll a text taller than the screen.
    TextView = new QTextEdit(this);
    TextView->setReadOnly(true);
    TextView->setAcceptRichText(false);
    TextView->setPlainText(text);
    TextView->setFrameShape(QFrame::NoFrame);
    TextView->setFocusPolicy(Qt::NoFocus);
    TextView->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    TextView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TextView->viewport()->setBackgroundRole(QPalette::Window);
    TextView->viewport()->setAutoFillBackground(false);
    TextView->document()->setDocumentMargin(0);

    auto* buttons = new QDialogButtonBox(this);
    OKButton = buttons->addButton(QString::fromUtf8(dialog::msg::kOk), QDialogButtonBox::AcceptRole);
    OKButton->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* grid = new QGridLayout(this);
    grid->addWidget(IconLabel, 0, 0);
    // A text shorter than the icon stands level with its middle.
    grid->addWidget(TextView, 0, 1, Qt::AlignVCenter);
    grid->addWidget(buttons, 1, 0, 1, 2);
    grid->setHorizontalSpacing(style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, this) * 2);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    FitToScreen();
    CentreOnScreenWhenShown(*this);
}

QString TMessageBox::Text() const {
    return TextView->toPlainText();
}

void TMessageBox::FitToScreen() {
    QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 640, 480);

    // What the box needs besides the text: margins, icon and button row.
    TextView->setFixedSize(0, 0);
    const QSize chrome = layout()->totalSizeHint();
    const int widest = std::max(0, available.width() - kFrameAllowance - chrome.width());
    const int tallest = std::max(0, available.height() - kFrameAllowance - chrome.height());

    // Measured on a document of its own: the view's document is laid out by
    // the view, at the view's width, and reports that layout.
    QTextDocument measure;
    measure.setDefaultFont(TextView->font());
    measure.setDocumentMargin(0);
    QTextOption wrapping;
    wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    measure.setDefaultTextOption(wrapping);
    measure.setPlainText(TextView->toPlainText());
    measure.setTextWidth(-1);
    const int natural = static_cast<int>(std::ceil(measure.idealWidth()));
    // The caption must not be cut either, nor squeezed by the frame's buttons.
    const int captionWidth = fontMetrics().horizontalAdvance(windowTitle()) + kCaptionAllowance - chrome.width();
    int width = std::min(std::max({natural, captionWidth, 1}), std::min(kPreferredTextWidth, widest));
    measure.setTextWidth(width);
    int height = static_cast<int>(std::ceil(measure.size().height()));
    if (height > tallest) {
        // The rest scrolls; the bar takes its room beside the text.
        TextView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        width = std::min(width + TextView->verticalScrollBar()->sizeHint().width(), widest);
        height = tallest;
    } else {
        TextView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    TextView->setFixedSize(width, height);
}
