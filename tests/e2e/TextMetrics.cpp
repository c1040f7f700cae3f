// Prints what a text needs in the program's windows on this display, for the
// end-to-end tests to judge a window by: "WIDTH LINE-HEIGHT ICON-SIZE", the
// text's width on one line and the height of one line in the boxes' font (the
// application's) or, with --dialog, in the dialog's font, and the height of a
// message box's icon in the application's style.
// Usage: text-metrics [--dialog] TEXT
#include <QApplication>
#include <QByteArray>
#include <QFontMetrics>
#include <QStyle>
#include <QWidget>
#include <cstdio>

#include "dialog/Layout.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const bool dialog = argc > 1 && QByteArray(argv[1]) == "--dialog";
    const int textArgument = dialog ? 2 : 1;
    const QString text = argc > textArgument ? QString::fromLocal8Bit(argv[textArgument]) : QString();
    const QWidget box;
    const QFontMetrics metrics(dialog ? layout::DialogFont(box.logicalDpiY()) : QApplication::font());
    // The icon at most as large as the style asks, as large as it comes.
    QStyle* style = box.style();
    const int asked = style->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
    const int icon =
        style->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, &box).actualSize(QSize(asked, asked)).height();
    std::printf("%d %d %d\n", metrics.horizontalAdvance(text), metrics.height(), icon);
    return 0;
}
