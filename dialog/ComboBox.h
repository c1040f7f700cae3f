#pragma once

#include <QComboBox>

// The dialog's combo box: an editable text with a drop-down list. An empty list
// opens as one empty row, where a plain QComboBox opens nothing; the list opens
// as wide as its longest name, within the screen. A text wider than the box
// shows whole as the box's tooltip. The wheel changes the box only while it
// has the keyboard focus: the text is what a side connects to, and only
// leaving the box connects it.
class TComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TComboBox(QWidget* parent);

    void showPopup() override;
    void hidePopup() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Removes the empty row that an empty list opens with; keeps the text.
    void DropPlaceholder();
    // Widens the list's window to its longest name, within the screen.
    void FitListWidth();
    // The whole text as the tooltip when the edit field cuts it, else none.
    void UpdateToolTip();

    bool m_placeholder = false;
};
