#include <QCoreApplication>
#include <exception>
#include <memory>

#include "Application.h"
#include "FatalError.h"
#include "Termination.h"
#include "ThrowSite.h"
#include "dbaccess/drivers/Drivers.h"
#include "dialog/Boxes.h"
#include "dialog/UTraslado.h"

int main(int, char** argv) {
    TApplication application(argv);
    // The loop stops without closing the dialog, so FormClose does not run;
    // destroying the dialog below closes the connections.
    TTermination termination([] { QCoreApplication::exit(0); });
    std::unique_ptr<TF_Traslado> dialog;
    try {
        dbaccess::RegisterDrivers();
        dialog = std::make_unique<TF_Traslado>(StandardBoxes());
    } catch (const std::exception& error) {
        // Building the dialog sets F_Traslado first; a failed build leaves none.
        F_Traslado = nullptr;
        ShowFatalError(FatalErrorText(CurrentExceptionTypeName(), LastThrowSite(), QString::fromUtf8(error.what())),
                       FailureDetail(error));
        return 1;
    }
    dialog->show();
    application.exec();
    return 0;
}
