#pragma once

#include <QString>
#include <QtGlobal>
#include <exception>
#include <memory>

class QMessageBox;

// Where a failure was raised: the module's file name without folder and the
// offset from the module's start.
struct TThrowSite {
    QString moduleName;
    quintptr offset = 0;
};

// The fatal error box's text: "Exception %s in module %s at %p." and, on a
// second line, the message with "." added unless it is empty or ends in one.
QString FatalErrorText(const QString& typeName, const TThrowSite& site, const QString& message);

// The demangled type name of the exception being handled, without the
// namespaces around it ("EDBEngineError"); call inside a catch.
QString CurrentExceptionTypeName();

// A demangled type name without its namespaces and enclosing classes; template
// arguments keep theirs ("a::b::T<c::U>" gives "T<c::U>").
QString UnqualifiedTypeName(const QString& name);

// What a failure tells beyond its message (the file, line and fault of a broken
// alias configuration), or an empty text.
QString FailureDetail(const std::exception& error);

// The fatal error box, ready to run: caption "Application Error", no owner,
// the stop icon, `text` and one OK that Enter and Esc both press. A `detail`
// that is not empty is offered as the box's details, shown on request.
std::unique_ptr<QMessageBox> MakeFatalErrorBox(const QString& text, const QString& detail);

// Shows the fatal error box; returns once the user has closed it. The text,
// then the detail when there is one, also go to the standard error stream.
void ShowFatalError(const QString& text, const QString& detail = {});
