#include "ComboBox.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QLayout>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QWheelEvent>
#include <algorithm>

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

TComboBox::TComboBox(QWidget* parent) : QComboBox(parent) {
    // Tab and a click focus the box; a wheel turned over it does not.
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QComboBox::editTextChanged, this, &TComboBox::UpdateToolTip);
}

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
    FitListWidth();
    QComboBox::showPopup();
    // The list's window adds a frame of its own around the list.
    QWidget* popup = view()->window();
    const QRect area = screen() ? screen()->availableGeometry() : popup->geometry();
    if (const int over = popup->width() - area.width(); over > 0) {
        view()->setMinimumWidth(view()->minimumWidth() - over);
        if (popup->layout()) popup->layout()->activate();
        popup->setGeometry(area.left(), popup->y(), area.width(), popup->height());
    }
}

void TComboBox::hidePopup() {
    QComboBox::hidePopup();
    DropPlaceholder();
}

bool TComboBox::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Hide && watched == view()->window()) DropPlaceholder();
    return QComboBox::eventFilter(watched, event);
}

void TComboBox::wheelEvent(QWheelEvent* event) {
    if (!hasFocus()) {
        // Left to the parent, as over any other part of the dialog.
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

void TComboBox::resizeEvent(QResizeEvent* event) {
    QComboBox::resizeEvent(event);
    UpdateToolTip();
}

void TComboBox::FitListWidth() {
    QAbstractItemView* list = view();
    int longest = 0;
    for (int row = 0; row < count(); ++row)
        longest = std::max(longest, list->sizeHintForIndex(model()->index(row, modelColumn())).width());
    int wanted = longest + 2 * list->frameWidth();
    if (count() > maxVisibleItems()) wanted += list->verticalScrollBar()->sizeHint().width();
    if (const QScreen* where = screen()) wanted = std::min(wanted, where->availableGeometry().width());
    // Qt keeps the list no narrower than the box.
    list->setMinimumWidth(wanted);
}

void TComboBox::UpdateToolTip() {
    const QLineEdit* edit = lineEdit();
    if (!edit) return;
    const QString text = edit->text();
    // The field keeps a margin of a few pixels on each side of its text.
    const int room = edit->contentsRect().width() - 4;
    setToolTip(edit->fontMetrics().horizontalAdvance(text) > room ? text : QString());
}

void TComboBox::DropPlaceholder() {
    if (!m_placeholder) return;
    m_placeholder = false;
    const TEditState edit = SaveEdit(*this);
    removeItem(0);
    RestoreEdit(*this, edit);
}
