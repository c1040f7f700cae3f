#include "ConnectWait.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <stdexcept>

#include "Messages.h"
#include "dbaccess/Errors.h"

TConnectBox::TConnectBox(QWidget* owner, const std::string& aliasName) : QDialog(owner) {
    using namespace dialog::msg;
    MakeBoxWindow(*this);
    CentreOverOwnerWhenShown(*this);
    setWindowTitle(QString::fromUtf8(kConnectCaption));
    setModal(true);

    TextLabel = new QLabel(QString::fromStdString(dbaccess::Format(kConnecting, {aliasName})), this);
    // Wide enough for its caption beside the title bar's buttons, as the progress box is.
    TextLabel->setMinimumWidth(QFontMetrics(TextLabel->font()).averageCharWidth() * 40);
    Bar = new QProgressBar(this);
    Bar->setRange(0, 0);
    Bar->setTextVisible(false);
    auto* buttons = new QDialogButtonBox(this);
    CancelButton = buttons->addButton(QString::fromUtf8(kProgressCancel), QDialogButtonBox::RejectRole);
    // Enter, meant for some other window, must not stop the connect.
    CancelButton->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::rejected, this, &TConnectBox::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TextLabel);
    layout->addWidget(Bar);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TConnectBox::reject() {
    if (m_cancelled) return;
    m_cancelled = true;
    CancelButton->setEnabled(false);
}

TConnectWait::TConnectWait(QWidget& dialog, std::string aliasName)
    : m_dialog(dialog), m_aliasName(std::move(aliasName)), m_inputBlock(dialog), m_waiting([this] { Waiting(); }) {
    m_clock.start();
}

TConnectWait::~TConnectWait() {
    if (!m_box) return;
    m_box.reset();
    // Nothing else gives the dialog back its activation where no window
    // manager runs, and the keyboard would stay dead.
    if (m_dialog.isVisible()) m_dialog.activateWindow();
}

void TConnectWait::Cancel() {
    m_cancelled = true;
    if (m_box) m_box->reject();
}

void TConnectWait::Waiting() {
    if (!m_box && m_clock.elapsed() >= kBoxDelay.count()) {
        m_arrow.emplace();
        m_box = std::make_unique<TConnectBox>(&m_dialog, m_aliasName);
        if (m_cancelled) m_box->reject();
        m_box->show();
    }
    // Without the box, input waits in the queue; with it, the box takes input
    // and the dialog, blocked, none.
    QCoreApplication::processEvents(m_box ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    if (m_cancelled || (m_box && m_box->Cancelled())) {
        throw std::runtime_error(dialog::msg::kConnectCancelled);
    }
}
