// Prints what a text needs in the program's boxes on this display, for the
// end-to-end tests to judge a box by: "WIDTH LINE-HEIGHT ICON-SIZE", the text's
// width on one line and the height of one line in the application's font, and
// the height of a message box's icon in the application's style.
// Usage: text-metrics TEXT
#include <QApplication>
#include <QFontMetrics>
#include <QStyle>
#include <QWidget>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const QString text = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QFontMetrics metrics(QApplication::font());
    // The icon at most as large as the style asks, as large as it comes.
    const QWidget box;
    QStyle* style = box.style();
    const int asked = style->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
    const int icon =
        style->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, &box).actualSize(QSize(asked, asked)).height();
    std::printf("%d %d %d\n", metrics.horizontalAdvance(text), metrics.height(), icon);
    return 0;
}
