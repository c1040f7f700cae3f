/*
 * Builds the login box: a database label, user-name and password edits limited to kMaxEntry
 * characters, and OK and Cancel buttons wired to accept and reject. The password edit gets its own
 * proxy style that reports '*' as the masking character. Entered reads both edits back as standard
 * strings once the box has run.
 */
#include "LoginDialog.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "BoxWindow.h"
#include "Messages.h"

namespace {

constexpr int kMaxEntry = 31;

// The application's style, but masking with "*".
class TAsteriskStyle : public QProxyStyle {
public:
    // The proxy wraps a new instance of the application's style, made by name, and setParent ties
    // its lifetime to the edit it styles.
    explicit TAsteriskStyle(QObject* owner) : QProxyStyle(QApplication::style()->name()) { setParent(owner); }
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_LineEdit_PasswordCharacter) return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QLineEdit* MakeEntry(QWidget* owner) {
    auto* entry = new QLineEdit(owner);
    // Each edit refuses more than 31 characters, whether typed or set, so a longer preset user
    // name is cut.
    entry->setMaxLength(kMaxEntry);
    return entry;
}

}  // namespace

TLoginDialog::TLoginDialog(QWidget* owner, const QString& databaseName, const QString& userName) : QDialog(owner) {
    using namespace dialog::msg;
    MakeBoxWindow(*this);
    CentreOnScreenWhenShown(*this);
    setWindowTitle(QString::fromUtf8(kLoginCaption));
    setModal(true);

    DatabaseLabel = new QLabel(databaseName, this);
    UserName = MakeEntry(this);
    UserName->setText(userName);
    Password = MakeEntry(this);
    Password->setEchoMode(QLineEdit::Password);
    // Each character shows as "*", not as the style's bullet.
    Password->setStyle(new TAsteriskStyle(Password));

    auto* form = new QFormLayout;
    form->addRow(QString::fromUtf8(kLoginDatabase), DatabaseLabel);
    form->addRow(QString::fromUtf8(kLoginUserName), UserName);
    form->addRow(QString::fromUtf8(kLoginPassword), Password);

    OKButton = new QPushButton(QString::fromUtf8(kLoginOk), this);
    // As the default button, OK is pressed by Enter in either edit.
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QString::fromUtf8(kLoginCancel), this);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // The box takes its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    (userName.isEmpty() ? UserName : Password)->setFocus();
}

dbaccess::TLogin TLoginDialog::Entered() const {
    return {UserName->text().toStdString(), Password->text().toStdString()};
}
