#pragma once

#include <string>

#include "CopyProgress.h"
#include "dbaccess/Database.h"
#include "dbaccess/Table.h"

namespace copy {

// The two halves of the dialog.
enum TSide { sdOri, sdDes };

// What the copy needs of the window that runs it.
class TCopyView {
public:
    // Shows a text in the message box and returns once the user has closed it.
    virtual void ShowMessage(const std::string& text) = 0;
    // Moves the keyboard focus to the copy button.
    virtual void FocusCopyButton() = 0;
    // The text of the side's table combo box, unchanged.
    virtual std::string TableText(TSide side) = 0;
    virtual dbaccess::TDatabase& Database(TSide side) = 0;
    virtual dbaccess::TTable& Table(TSide side) = 0;
    // Told about every 50 ms through the copy phase, from the start of the
    // destination's transaction to its commit: while the destination is
    // emptied, while rows are copied, once more after the last row and while the
    // commit runs (the phase says which). Returns false to stop the copy: it
    // then fails with ECopyCancelled. By default it goes on.
    virtual bool Progress(const TCopyProgress&) { return true; }

protected:
    ~TCopyView() = default;
};

// The copy command: replaces the destination table's rows with the source's,
// inside one transaction on the destination, and reports the outcome in the
// message box. A failed copy phase is rolled back before its message shows, so
// that nothing is held while the box waits. Moving the source to its first
// row, reading it for the check and the roll-back itself are not caught: their
// failures leave as exceptions, the roll-back's after the copy's message.
// The user can stop the copy from Progress, which fails it as any failure of
// the copy phase. However it ends, the open tables then hold nothing on their
// databases.
void RunCopy(TCopyView& view);

}  // namespace copy
