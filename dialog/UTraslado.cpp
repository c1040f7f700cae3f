/*
 * Implements the copy dialog's handlers: connecting a side to the alias its database box names,
 * listing a side's tables on entering its table box, and running copy::RunCopy with the dialog as
 * its view. Side maps a TSide to that half's boxes and components, so both halves share one code
 * path. While a connect or copy waits on a database, m_connectWait or the copy monitor marks it,
 * and a close request only cancels the wait through AskToClose. CloseIfAsked then closes from the
 * event loop once the handler has returned. Every box shown ends in BoxClosed.
 */
#include "UTraslado.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QTimer>

#include "BoxWindow.h"
#include "Boxes.h"
#include "ConnectWait.h"
#include "ControlInput.h"
#include "Controls.h"
#include "CopyMonitor.h"
#include "FrameFit.h"
#include "Layout.h"
#include "WindowManager.h"
#include "Messages.h"
#include "copy/Messages.h"
#include "dbaccess/Errors.h"

// Set by the constructor; the destructor clears it only while it still points at that instance.
TF_Traslado* F_Traslado = nullptr;

using copy::TSide;
using dbaccess::Format;

TF_Traslado::TF_Traslado(TBoxes& boxes)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                           Qt::WindowCloseButtonHint),
      DbOri("DbOri", "BancoOri"),
      DbDes("DbDes", "BancoDes"),
      TabOri("TabOri", "BancoOri"),
      TabDes("TabDes", "BancoDes"),
      DbItemsOri("DbItemsOri", "BancoOri"),
      DbItemsDes("DbItemsDes", "BancoDes"),
      m_boxes(boxes),
      m_copyMonitor(std::make_unique<TCopyMonitor>(*this)) {
    F_Traslado = this;
    setObjectName(QStringLiteral("F_Traslado"));
    setWindowTitle(QString::fromUtf8(dialog::msg::kCaption));
    setFont(layout::DialogFont(logicalDpiY()));
    BuildControls();
    FitFrameOnceFramed(*this, layout::kWindowFrame);

    // Both connections share one login step, which shows the login box over this dialog.
    auto login = [this](dbaccess::TDatabase& connection, const std::string& userName) {
        return Login(connection, userName);
    };
    DbOri.SetOnLogin(login);
    DbDes.SetOnLogin(login);

    // Opened before WireControls, so a failure here leaves the constructor before any handler is
    // tied to a control.
    DbBancos.Open();
    WireControls();
}

TF_Traslado::~TF_Traslado() {
    // The controls go after the components; no focus move may reach a handler then.
    m_controlInput.reset();
    if (F_Traslado == this) F_Traslado = nullptr;
}

TF_Traslado::TSideParts TF_Traslado::Side(TSide side) {
    // The word names the side in the connect and listing failure messages.
    if (side == copy::sdOri) return {CBBcoOri, CBTabOri, DbOri, DbItemsOri, dialog::msg::kSourceWord};
    return {CBBcoDes, CBTabDes, DbDes, DbItemsDes, dialog::msg::kDestinationWord};
}

void TF_Traslado::BtCopiarClick() {
    // Only a program can press the button during a copy or a connect; that press starts none.
    if (m_copyMonitor->Running() || m_connectWait) return;
    // A side whose box names another alias is connected first; on a failed connect its message has
    // been shown, and a close request made during the connect is honoured before returning.
    for (TSide side : {copy::sdOri, copy::sdDes}) {
        TSideParts parts = Side(side);
        if (BoxText(*parts.databaseBox) != parts.connection.AliasName() && !ConnectSide(side)) {
            CloseIfAsked();
            return;
        }
    }
    // Even a connect that succeeded stops the command when a close was requested during it.
    if (m_closeAsked) {
        CloseIfAsked();
        return;
    }
    // An emptied box leaves its side connected to the alias it named before.
    for (TSide side : {copy::sdOri, copy::sdDes}) {
        TSideParts parts = Side(side);
        if (parts.connection.Connected() && BoxText(*parts.databaseBox) != parts.connection.AliasName()) {
            ShowMessage(copy::msg::kIncomplete);
            return;
        }
    }
    {
        // These three end at the closing brace in reverse order, so CloseIfAsked runs with the
        // copy no longer marked running and the close watch removed.
        TWaitCursor busy;
        TCopyMonitor::TRun run(*m_copyMonitor);
        TCloseRequestWatch closeRequests(*this, [this] { AskToClose(); });
        copy::RunCopy(*this);
    }
    CloseIfAsked();
}

void TF_Traslado::FormShow() {
    for (QComboBox* box : {CBBcoOri, CBBcoDes}) {
        // Each box walks the alias list from First, so both get the same names.
        for (DbBancos.First(); !DbBancos.Eof(); DbBancos.Next()) AppendItem(*box, DbBancos.Value(0));
    }
}

void TF_Traslado::CBTabOriEnter() {
    ListTables(copy::sdOri);
}

void TF_Traslado::CBTabDesEnter() {
    ListTables(copy::sdDes);
}

void TF_Traslado::FormClose() {
    DbOri.Close();
    DbItemsOri.Close();
    DbDes.Close();
    DbItemsDes.Close();
    TabOri.Close();
    TabDes.Close();
}

void TF_Traslado::CBBcoOriExit() {
    ConnectSide(copy::sdOri);
}

void TF_Traslado::CBBcoDesExit() {
    ConnectSide(copy::sdDes);
}

bool TF_Traslado::ConnectSide(TSide side) {
    TSideParts parts = Side(side);
    const std::string aliasName = BoxText(*parts.databaseBox);
    // An empty box leaves the connection as it was; the copy command's second check catches a box
    // emptied after connecting.
    if (aliasName.empty()) return true;
    // The old connection is closed before the alias changes; after a failed open the side stays
    // closed under the new alias name.
    parts.connection.Close();
    parts.connection.SetAliasName(aliasName);
    try {
        TWaitCursor busy;
        TConnectWait wait(*this, aliasName);
        TCloseRequestWatch closeRequests(*this, [this] { AskToClose(); });
        m_connectWait = &wait;
        // Clears m_connectWait when the try block is left, also by a throw, so the failure message
        // in the catch is shown with no wait recorded and the connect box already gone.
        struct TForget {
            TConnectWait*& wait;
            ~TForget() { wait = nullptr; }
        } forget{m_connectWait};
        parts.connection.Open();
        return true;
    } catch (const std::exception& error) {
        ShowMessage(Format(dialog::msg::kConnectFailed, {parts.word}) + error.what());
        FocusControl(*parts.databaseBox);
        return false;
    }
}

void TF_Traslado::AskToClose() {
    m_closeAsked = true;
    // Whichever wait is running is cancelled; the handler that waits sees the failure and ends.
    if (m_connectWait) m_connectWait->Cancel();
    m_copyMonitor->Cancel();
}

void TF_Traslado::CloseIfAsked() {
    if (!m_closeAsked) return;
    m_closeAsked = false;
    // Deferred to the loop so the close comes after the current handler has unwound, when
    // closeEvent finds nothing running.
    QTimer::singleShot(0, this, [this] { close(); });
}

void TF_Traslado::ListTables(TSide side) {
    TSideParts parts = Side(side);
    if (!parts.connection.Connected()) return;
    try {
        TWaitCursor busy;
        // The box is emptied first, so a failed listing leaves it empty or partly filled.
        ClearBox(*parts.tableBox);
        parts.tableList.Close();
        parts.tableList.Open();
        for (parts.tableList.First(); !parts.tableList.Eof(); parts.tableList.Next()) {
            AppendItem(*parts.tableBox, parts.tableList.Value(0));
        }
    } catch (const std::exception& error) {
        ShowMessage(Format(dialog::msg::kListFailed, {parts.word}) + error.what());
        FocusControl(*parts.tableBox);
    }
}

void TF_Traslado::ShowError(const std::string& message) {
    m_boxes.Error(this, QCoreApplication::applicationName(), ErrorBoxText(QString::fromStdString(message)));
    BoxClosed();
}

void TF_Traslado::ShowMessage(const std::string& text) {
    // Marks the copy's outcome reached before the modal box opens, so actions held by
    // AfterCopyOutcome need not wait for the box to be answered.
    m_copyMonitor->OutcomeReached();
    m_boxes.Message(this, QString::fromStdString(text));
    BoxClosed();
}

std::optional<dbaccess::TLogin> TF_Traslado::Login(const dbaccess::TDatabase& connection, const std::string& userName) {
    auto login =
        m_boxes.Login(this, QString::fromStdString(connection.DatabaseName()), QString::fromStdString(userName));
    BoxClosed();
    // The time spent in the login box is not counted as connect time.
    if (m_connectWait) m_connectWait->RestartClock();
    return login;
}

void TF_Traslado::BoxClosed() {
    m_controlInput->BoxShown();
    // Without a window manager nothing gives the dialog back its activation,
    // and the keyboard would stay dead.
    if (isVisible()) activateWindow();
}

void TF_Traslado::AfterCopyOutcome(std::function<void()> action) {
    m_copyMonitor->AfterOutcome(std::move(action));
}

TProgressBox* TF_Traslado::ProgressBox() const {
    return m_copyMonitor->Box();
}

TConnectBox* TF_Traslado::ConnectBox() const {
    return m_connectWait ? m_connectWait->Box() : nullptr;
}

bool TF_Traslado::Progress(const copy::TCopyProgress& progress) {
    return m_copyMonitor->Progress(progress);
}

void TF_Traslado::FocusCopyButton() {
    FocusControl(*BtCopiar);
}

std::string TF_Traslado::TableText(TSide side) {
    return BoxText(*Side(side).tableBox);
}

dbaccess::TDatabase& TF_Traslado::Database(TSide side) {
    return Side(side).connection;
}

dbaccess::TTable& TF_Traslado::Table(TSide side) {
    return side == copy::sdOri ? TabOri : TabDes;
}

void TF_Traslado::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // FormShow runs on the first show only; later shows keep the lists as they are.
    if (!m_formShown) {
        m_formShown = true;
        FormShow();
    }
}

void TF_Traslado::closeEvent(QCloseEvent* event) {
    // While a handler waits on a database, a close request stops the wait as
    // Cancelar does; the dialog closes once the handler has ended, its message
    // answered.
    if (m_copyMonitor->Running() || m_connectWait) {
        // Ignored here; the waiting handler closes the dialog through CloseIfAsked once it ends.
        event->ignore();
        AskToClose();
        return;
    }
    // A failing FormClose leaves the dialog open; the failure goes to the error box.
    event->ignore();
    FormClose();
    event->accept();
}
