#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>
#include <limits>

#include "ComboBox.h"
#include "ControlInput.h"
#include "CopyMonitor.h"
#include "GroupBoxStyle.h"
#include "Layout.h"
#include "UTraslado.h"

// The dialog's controls: made in layout order and tied to their steps.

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
