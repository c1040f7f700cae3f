#include "Application.h"

#include <QIcon>
#include <exception>

#include "dialog/UTraslado.h"

namespace {

// The toolkit sees the program's name alone: it would read options such as
// -style or -qwindowtitle from the command line, and the program reads none.
int g_toolkitArgc = 1;
char* g_toolkitArgv[] = {nullptr, nullptr};

int& ToolkitArguments(char** argv) {
    static char fallbackName[] = "traslado";
    g_toolkitArgv[0] = argv && argv[0] ? argv[0] : fallbackName;
    return g_toolkitArgc;
}

}  // namespace

TApplication::TApplication(char** argv) : QApplication(ToolkitArguments(argv), g_toolkitArgv) {
    // The title is the application's name, not its display name: Qt would add
    // a display name to the dialog's caption.
    setApplicationName(ApplicationTitle(applicationFilePath()));
    setWindowIcon(QIcon(QStringLiteral(":/MAINICON")));
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        if (F_Traslado) F_Traslado->ShowError(error.what());
    }
    return false;
}

QString ApplicationTitle(const QString& executablePath) {
    const qsizetype separator =
        std::max(executablePath.lastIndexOf(QLatin1Char('/')), executablePath.lastIndexOf(QLatin1Char('\\')));
    QString title = executablePath.mid(separator + 1);
    title.truncate(title.indexOf(QLatin1Char('.')) < 0 ? title.size() : title.indexOf(QLatin1Char('.')));
    if (title.isEmpty()) return title;
    return title.left(1) + title.mid(1).toLower();
}
