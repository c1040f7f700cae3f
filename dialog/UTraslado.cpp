#include "UTraslado.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <limits>

#include "BoxWindow.h"
#include "WindowManager.h"
#include "Boxes.h"
#include "ComboBox.h"
#include "ConnectWait.h"
#include "ControlInput.h"
#include "Controls.h"
#include "CopyMonitor.h"
#include "FrameFit.h"
#include "GroupBoxStyle.h"
#include "Layout.h"
#include "Messages.h"
#include "copy/Messages.h"
#include "dbaccess/Errors.h"

TF_Traslado* F_Traslado = nullptr;

using copy::TSide;
using dbaccess::Format;

namespace {

QGroupBox* MakeGroupBox(QWidget* parent, const char* name, const char* caption, const QRect& place, QStyle* style) {
    auto* box = new QGroupBox(QString::fromUtf8(caption), parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setStyle(style);
    box->setGeometry(place);
    return box;
}

TComboBox* MakeComboBox(QWidget* parent, const char* name, const QRect& place) {
    auto* box = new TComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(true);
    // By default Enter would add the typed text to the list.
    box->setInsertPolicy(QComboBox::NoInsert);
    // Inline completion would change the typed text, which is used unchanged.
    box->setCompleter(nullptr);
    box->setMaxVisibleItems(8);
    box->lineEdit()->setMaxLength(std::numeric_limits<int>::max());
    box->setGeometry(place);
    return box;
}

}  // namespace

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

    auto login = [this](dbaccess::TDatabase& connection, const std::string& userName) {
        return Login(connection, userName);
    };
    DbOri.SetOnLogin(login);
    DbDes.SetOnLogin(login);

    DbBancos.Open();
    WireControls();
}

TF_Traslado::~TF_Traslado() {
    // The controls go after the components; no focus move may reach a handler then.
    m_controlInput.reset();
    if (F_Traslado == this) F_Traslado = nullptr;
}

void TF_Traslado::BuildControls() {
    // The scroll area stands for the client area: scroll bars appear when the
    // window is smaller than the controls.
    m_scroller = new QScrollArea(this);
    m_scroller->setFrameShape(QFrame::NoFrame);
    m_scroller->setFocusPolicy(Qt::NoFocus);
    m_scroller->setWidgetResizable(true);
    m_scroller->setBackgroundRole(QPalette::Window);
    m_scroller->viewport()->setBackgroundRole(QPalette::Window);
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(m_scroller);
    auto* client = new QWidget;
    client->setObjectName(QStringLiteral("ClientArea"));

    const int textHeight = QFontMetrics(font()).height();
    auto place = [textHeight](int left, int top, int width, int height) {
        return layout::ScaledPlace(QRect(left, top, width, height), textHeight);
    };

    // Created in layout order: the tab sequence follows it. The frames share one
    // style; a child of the dialog after the scroll area, it goes after them.
    auto* frames = new TGroupBoxStyle;
    frames->setParent(this);
    GroupBox1 = MakeGroupBox(client, "GroupBox1", "Origem dos Dados ", place(8, 9, 253, 120), frames);
    GroupBox3 = MakeGroupBox(GroupBox1, "GroupBox3", "Banco  ", place(8, 14, 236, 43), frames);
    CBBcoOri = MakeComboBox(GroupBox3, "CBBcoOri", place(2, 13, 231, 21));
    GroupBox4 = MakeGroupBox(GroupBox1, "GroupBox4", "Tabela  ", place(6, 62, 239, 44), frames);
    CBTabOri = MakeComboBox(GroupBox4, "CBTabOri", place(2, 16, 233, 21));
    GroupBox2 = MakeGroupBox(client, "GroupBox2", "Destino dos Dados ", place(283, 8, 253, 121), frames);
    GroupBox5 = MakeGroupBox(GroupBox2, "GroupBox5", "Banco  ", place(8, 14, 237, 43), frames);
    CBBcoDes = MakeComboBox(GroupBox5, "CBBcoDes", place(6, 15, 226, 21));
    GroupBox6 = MakeGroupBox(GroupBox2, "GroupBox6", "Tabela  ", place(8, 63, 237, 45), frames);
    CBTabDes = MakeComboBox(GroupBox6, "CBTabDes", place(2, 15, 231, 21));

    BtCopiar = new QPushButton(QStringLiteral("&Copiar"), client);
    BtCopiar->setObjectName(QStringLiteral("BtCopiar"));
    BtCopiar->setGeometry(place(240, 144, 75, 25));
    // Outside a QDialog only an auto-default button takes Return and Enter.
    BtCopiar->setAutoDefault(true);
    connect(BtCopiar, &QPushButton::clicked, this, &TF_Traslado::BtCopiarClick);
    // The mnemonic gives Alt+C; Alt+Shift+C presses the button too.
    auto* shifted = new QShortcut(QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_C), this);
    connect(shifted, &QShortcut::activated, BtCopiar, [this] { BtCopiar->animateClick(); });

    if (textHeight != layout::kDesignTextHeight) {
        // The combo boxes keep the height their font gives them.
        for (QComboBox* box : {CBBcoOri, CBTabOri, CBBcoDes, CBTabDes}) {
            box->resize(box->width(), box->sizeHint().height());
        }
    }
    const QRect extent = client->childrenRect();
    client->setMinimumSize(extent.right() + 1, extent.bottom() + 1);
    m_scroller->setWidget(client);

}

void TF_Traslado::WireControls() {
    m_controlInput = std::make_unique<TControlInput>(*this, [this] {
        // Nothing the user does reaches the dialog while a copy runs.
        return m_copyMonitor->AwaitingOutcome();
    });
    m_controlInput->OnExit(*CBBcoOri, [this] { CBBcoOriExit(); });
    m_controlInput->OnExit(*CBBcoDes, [this] { CBBcoDesExit(); });
    m_controlInput->AfterExits([this] { CloseIfAsked(); });
    m_controlInput->OnEnter(*CBTabOri, [this] { CBTabOriEnter(); });
    m_controlInput->OnEnter(*CBTabDes, [this] { CBTabDesEnter(); });
    // The accelerator's letter alone presses the button while it has the focus.
    m_controlInput->PressOnKey(*BtCopiar, Qt::Key_C);
    for (QComboBox* box : {CBBcoOri, CBTabOri, CBBcoDes, CBTabDes}) {
        m_controlInput->WatchPresses(*box);
        m_controlInput->WatchPresses(*box->lineEdit());
    }
}

TF_Traslado::TSideParts TF_Traslado::Side(TSide side) {
    if (side == copy::sdOri) return {CBBcoOri, CBTabOri, DbOri, DbItemsOri, dialog::msg::kSourceWord};
    return {CBBcoDes, CBTabDes, DbDes, DbItemsDes, dialog::msg::kDestinationWord};
}

void TF_Traslado::BtCopiarClick() {
    // Only a program can press the button during a copy or a connect; that press starts none.
    if (m_copyMonitor->Running() || m_connectWait) return;
    for (TSide side : {copy::sdOri, copy::sdDes}) {
        TSideParts parts = Side(side);
        if (BoxText(*parts.databaseBox) != parts.connection.AliasName() && !ConnectSide(side)) {
            CloseIfAsked();
            return;
        }
    }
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
        TWaitCursor busy;
        TCopyMonitor::TRun run(*m_copyMonitor);
        TCloseRequestWatch closeRequests(*this, [this] { AskToClose(); });
        copy::RunCopy(*this);
    }
    CloseIfAsked();
}

void TF_Traslado::FormShow() {
    for (QComboBox* box : {CBBcoOri, CBBcoDes}) {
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
    if (aliasName.empty()) return true;
    parts.connection.Close();
    parts.connection.SetAliasName(aliasName);
    try {
        TWaitCursor busy;
        TConnectWait wait(*this, aliasName);
        TCloseRequestWatch closeRequests(*this, [this] { AskToClose(); });
        m_connectWait = &wait;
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
    if (m_connectWait) m_connectWait->Cancel();
    m_copyMonitor->Cancel();
}

void TF_Traslado::CloseIfAsked() {
    if (!m_closeAsked) return;
    m_closeAsked = false;
    QTimer::singleShot(0, this, [this] { close(); });
}

void TF_Traslado::ListTables(TSide side) {
    TSideParts parts = Side(side);
    if (!parts.connection.Connected()) return;
    try {
        TWaitCursor busy;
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
    m_copyMonitor->OutcomeReached();
    m_boxes.Message(this, QString::fromStdString(text));
    BoxClosed();
}

std::optional<dbaccess::TLogin> TF_Traslado::Login(const dbaccess::TDatabase& connection, const std::string& userName) {
    auto login =
        m_boxes.Login(this, QString::fromStdString(connection.DatabaseName()), QString::fromStdString(userName));
    BoxClosed();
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
        event->ignore();
        AskToClose();
        return;
    }
    // A failing FormClose leaves the dialog open; the failure goes to the error box.
    event->ignore();
    FormClose();
    event->accept();
}
