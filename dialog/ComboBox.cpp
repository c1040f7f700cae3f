#include "ComboBox.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QLineEdit>
#include <QStandardItemModel>

namespace {

// The edit text with its cursor and selection, which changing the list resets.
struct TEditState {
    QString text;
    int cursor = 0;
    int selectionStart = -1;
    int selectionLength = 0;
};

TEditState SaveEdit(const QComboBox& box) {
    const QLineEdit* edit = box.lineEdit();
    return {box.currentText(), edit->cursorPosition(), edit->selectionStart(),
            static_cast<int>(edit->selectedText().size())};
}

void RestoreEdit(QComboBox& box, const TEditState& state) {
    box.setCurrentIndex(-1);
    box.setEditText(state.text);
    QLineEdit* edit = box.lineEdit();
    if (state.selectionStart >= 0) {
        edit->setSelection(state.selectionStart, state.selectionLength);
    } else {
        edit->setCursorPosition(state.cursor);
    }
}

}  // namespace

TComboBox::TComboBox(QWidget* parent) : QComboBox(parent) {}

void TComboBox::showPopup() {
    if (count() == 0 && !m_placeholder) {
        // One row that can be neither picked nor selected, gone when the list closes.
        const TEditState edit = SaveEdit(*this);
        m_placeholder = true;
        addItem(QString());
        if (auto* items = qobject_cast<QStandardItemModel*>(model())) items->item(0)->setFlags(Qt::NoItemFlags);
        RestoreEdit(*this, edit);
        // Closing the list without hidePopup (another window taking the
        // pointer, say) hides the list's window all the same.
        view()->window()->installEventFilter(this);
    }
    QComboBox::showPopup();
}

void TComboBox::hidePopup() {
    QComboBox::hidePopup();
    DropPlaceholder();
}

bool TComboBox::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Hide && watched == view()->window()) DropPlaceholder();
    return QComboBox::eventFilter(watched, event);
}

void TComboBox::DropPlaceholder() {
    if (!m_placeholder) return;
    m_placeholder = false;
    const TEditState edit = SaveEdit(*this);
    removeItem(0);
    RestoreEdit(*this, edit);
}
