#include "FatalError.h"

#include <cxxabi.h>

#include <QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "dbaccess/Errors.h"

QString FatalErrorText(const QString& typeName, const TThrowSite& site, const QString& message) {
    const QString fullStop = message.isEmpty() || message.endsWith(QLatin1Char('.')) ? QString() : QStringLiteral(".");
    return QStringLiteral("Exception %1 in module %2 at %3.\n%4%5")
        .arg(typeName, site.moduleName, QStringLiteral("%1").arg(site.offset, 8, 16, QLatin1Char('0')).toUpper(),
             message, fullStop);
}

QString CurrentExceptionTypeName() {
    const std::type_info* type = abi::__cxa_current_exception_type();
    if (!type) return QString();
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(type->name(), nullptr, nullptr, &status),
                                                          &std::free);
    return UnqualifiedTypeName(QString::fromUtf8(status == 0 && demangled ? demangled.get() : type->name()));
}

QString UnqualifiedTypeName(const QString& name) {
    qsizetype start = 0;
    int depth = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name[i] == QLatin1Char('<')) {
            ++depth;
        } else if (name[i] == QLatin1Char('>')) {
            --depth;
        } else if (depth == 0 && name[i] == QLatin1Char(':') && i + 1 < name.size() &&
                   name[i + 1] == QLatin1Char(':')) {
            start = i + 2;
            ++i;
        }
    }
    return name.mid(start);
}

QString FailureDetail(const std::exception& error) {
    const auto* engineError = dynamic_cast<const dbaccess::EDBEngineError*>(&error);
    return engineError ? QString::fromStdString(engineError->Detail()) : QString();
}

std::unique_ptr<QMessageBox> MakeFatalErrorBox(const QString& text, const QString& detail) {
    auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, QStringLiteral("Application Error"), text,
                                             QMessageBox::Ok);
    box->setTextFormat(Qt::PlainText);
    // The box's text gives only the engine's code; what is wrong, and where,
    // is there for a person who started the program from a menu.
    if (!detail.isEmpty()) box->setDetailedText(detail);
    box->setDefaultButton(QMessageBox::Ok);
    box->setEscapeButton(QMessageBox::Ok);
    return box;
}

void ShowFatalError(const QString& text, const QString& detail) {
    // A user who started the program from a terminal sees why it ended there
    // too, and there the box's bare code comes with what is wrong.
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    if (!detail.isEmpty()) std::fprintf(stderr, "%s\n", detail.toLocal8Bit().constData());
    MakeFatalErrorBox(text, detail)->exec();
}
