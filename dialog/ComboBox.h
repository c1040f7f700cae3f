#pragma once

#include <QComboBox>

// The dialog's combo box: an editable text with a drop-down list. An empty list
// opens as one empty row, where a plain QComboBox opens nothing.
class TComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TComboBox(QWidget* parent);

    void showPopup() override;
    void hidePopup() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Removes the empty row that an empty list opens with; keeps the text.
    void DropPlaceholder();

    bool m_placeholder = false;
};
