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
    grid->addWidget(TextView, 0, 1);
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

    QTextDocument* document = TextView->document();
    document->setTextWidth(-1);
    const int natural = static_cast<int>(std::ceil(document->idealWidth()));
    int width = std::min({natural, kPreferredTextWidth, widest});
    document->setTextWidth(width);
    int height = static_cast<int>(std::ceil(document->size().height()));
    if (height > tallest) {
        // The rest scrolls; the bar takes its room beside the text.
        width = std::min(width + TextView->verticalScrollBar()->sizeHint().width(), widest);
        height = tallest;
    }
    height = std::max(height, IconLabel->sizeHint().height());
    TextView->setFixedSize(width, height);
}
