/*
 * Opens the program's real modal boxes. TStandardBoxes runs each box with exec() while a
 * TArrowCursor keeps the arrow pointer, and the factories build the message and error boxes it
 * runs. StandardBoxes hands out one shared instance.
 */
#include "Boxes.h"

#include "BoxWindow.h"
#include "LoginDialog.h"
#include "MessageBox.h"
#include "Messages.h"

namespace {

class TStandardBoxes : public TBoxes {
public:
    void Message(QWidget* owner, const QString& text) override {
        TArrowCursor arrow;
        MakeMessageBox(owner, text)->exec();
    }

    void Error(QWidget* owner, const QString& caption, const QString& text) override {
        TArrowCursor arrow;
        MakeErrorBox(owner, caption, text)->exec();
    }

    std::optional<dbaccess::TLogin> Login(QWidget* owner, const QString& databaseName,
                                          const QString& userName) override {
        TArrowCursor arrow;
        TLoginDialog login(owner, databaseName, userName);
        // A cancelled or closed login box gives nullopt; only an accepted one yields the entered
        // login.
        if (login.exec() != QDialog::Accepted) return std::nullopt;
        return login.Entered();
    }
};

}  // namespace

TBoxes& StandardBoxes() {
    static TStandardBoxes boxes;
    return boxes;
}

std::unique_ptr<TMessageBox> MakeMessageBox(QWidget* owner, const QString& text) {
    return std::make_unique<TMessageBox>(owner, TMessageBox::mkInformation,
                                         QString::fromUtf8(dialog::msg::kMessageCaption), text);
}

std::unique_ptr<TMessageBox> MakeErrorBox(QWidget* owner, const QString& caption, const QString& text) {
    return std::make_unique<TMessageBox>(owner, TMessageBox::mkError, caption, text);
}

QString ErrorBoxText(const QString& message) {
    // Compares by character code: "Falhou" ends in 'u', which comes after '.', so it gains a
    // period; "Falhou!" and "Falhou." stay as they are.
    if (!message.isEmpty() && message.back() > QLatin1Char('.')) return message + QLatin1Char('.');
    return message;
}
