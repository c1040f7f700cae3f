#include "ProgressBox.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

#include "BoxWindow.h"
#include "Messages.h"
#include "dbaccess/Errors.h"

namespace {

using dbaccess::Format;

// The bar counts in steps: a count of rows could pass its int.
constexpr int kBarSteps = 1000;
// Past this the time left says nothing a person could use.
constexpr double kLongestTimeLeft = 100.0 * 3600;

// A count as Portuguese text writes it, "1.234.567".
std::string Grouped(std::int64_t number) {
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(static_cast<qlonglong>(number)).toStdString();
}

QString Text(const char* pattern, std::initializer_list<std::string_view> args) {
    return QString::fromStdString(Format(pattern, args));
}

// Rows per second so far; 0 before any time has passed.
double Pace(const copy::TCopyProgress& progress) {
    return progress.seconds > 0 ? static_cast<double>(progress.rowsCopied) / progress.seconds : 0;
}

}  // namespace

TProgressBox::TProgressBox(QWidget* owner, const copy::TCopyProgress& progress) : QDialog(owner) {
    using namespace dialog::msg;
    MakeBoxWindow(*this);
    CentreOverOwnerWhenShown(*this);
    setWindowTitle(QString::fromUtf8(kProgressCaption));
    setModal(true);

    RowsLabel = new QLabel(this);
    Bar = new QProgressBar(this);
    RateLabel = new QLabel(this);
    TimeLeftLabel = new QLabel(this);
    // The percentage would say nothing while the bar only shows that the copy goes on.
    Bar->setTextVisible(false);

    auto* buttons = new QDialogButtonBox(this);
    CancelButton = buttons->addButton(QString::fromUtf8(kProgressCancel), QDialogButtonBox::RejectRole);
    // Enter, meant for some other window, must not stop a long copy.
    CancelButton->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::rejected, this, &TProgressBox::reject);

    // As wide as the widest text it may show and as tall as every line, so that
    // it keeps its shape from phase to phase and as the numbers grow.
    const std::string large = Grouped(999'999'999'999);
    const QFontMetrics metrics(RowsLabel->font());
    int widest = 0;
    for (const QString& sample :
         {Text(kProgressRowsOfAbout, {large, large}), Text(kProgressRate, {large}),
          Text(kProgressTimeLeft, {"999:59:59"}), QString::fromUtf8(kProgressTimeUnknown),
          QString::fromUtf8(kProgressEmptying), QString::fromUtf8(kProgressCommitting)}) {
        widest = std::max(widest, metrics.horizontalAdvance(sample));
    }
    RowsLabel->setMinimumWidth(widest);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(RowsLabel);
    layout->addWidget(Bar);
    layout->addWidget(RateLabel);
    layout->addWidget(TimeLeftLabel);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    ShowProgress(progress);
}

void TProgressBox::ShowProgress(const copy::TCopyProgress& progress) {
    using namespace dialog::msg;
    const std::string copied = Grouped(progress.rowsCopied);
    RowsLabel->setText(progress.rowsExpected ? Text(kProgressRowsOfAbout, {copied, Grouped(*progress.rowsExpected)})
                                             : Text(kProgressRows, {copied}));
    RateLabel->setText(Text(kProgressRate, {Grouped(std::llround(Pace(progress)))}));
    // The last line says what the copy does when it is not the rows.
    if (progress.phase == copy::cpEmptying) {
        TimeLeftLabel->setText(QString::fromUtf8(kProgressEmptying));
    } else if (progress.phase == copy::cpCommitting) {
        TimeLeftLabel->setText(QString::fromUtf8(kProgressCommitting));
    } else {
        const QString timeLeft = TimeLeftText(progress);
        TimeLeftLabel->setText(timeLeft.isEmpty() ? QString::fromUtf8(kProgressTimeUnknown)
                                                  : Text(kProgressTimeLeft, {timeLeft.toStdString()}));
    }
    if (progress.phase != copy::cpRows || !progress.rowsExpected || progress.rowsCopied >= *progress.rowsExpected) {
        // Nothing to measure against (no estimate, or it fell short) or no rows
        // going in: the bar only shows that the copy goes on.
        Bar->setRange(0, 0);
        return;
    }
    const std::int64_t expected = *progress.rowsExpected;
    Bar->setRange(0, kBarSteps);
    Bar->setValue(static_cast<int>(static_cast<double>(progress.rowsCopied) / static_cast<double>(expected) * kBarSteps));
}

void TProgressBox::reject() {
    if (m_cancelled) return;
    m_cancelled = true;
    CancelButton->setEnabled(false);
}

QString TimeLeftText(const copy::TCopyProgress& progress) {
    const double pace = Pace(progress);
    if (!progress.rowsExpected || pace <= 0 || progress.rowsCopied >= *progress.rowsExpected) return {};
    const double seconds = std::ceil(static_cast<double>(*progress.rowsExpected - progress.rowsCopied) / pace);
    if (seconds > kLongestTimeLeft) return {};
    const auto whole = static_cast<qint64>(seconds);
    return QStringLiteral("%1:%2:%3")
        .arg(whole / 3600)
        .arg(whole / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(whole % 60, 2, 10, QLatin1Char('0'));
}
