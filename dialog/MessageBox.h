#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QTextEdit;

// The program's message box and error box: a caption, an icon, the text and one
// "OK" that is both the default and the escape button. The box is sized to its
// text: a short text stands on one line, a longer one wraps at about 500
// pixels, at a word boundary where there is one and anywhere else otherwise.
// The box never grows past its screen; only text taller than that scrolls.
class TMessageBox : public QDialog {
    Q_OBJECT
public:
    enum TKind { mkInformation, mkError };

    TMessageBox(QWidget* owner, TKind kind, const QString& caption, const QString& text);

    TKind Kind() const { return m_kind; }
    QString Text() const;

    QLabel* IconLabel;
    QTextEdit* TextView;
    QPushButton* OKButton;

private:
    void FitToScreen();

    TKind m_kind;
};
