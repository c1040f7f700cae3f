#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ComboBox.h"
#include "copy/CopyRun.h"
#include "dbaccess/Database.h"
#include "dbaccess/DatabaseItems.h"
#include "dbaccess/Table.h"

class QGroupBox;
class QPushButton;
class QScrollArea;
class TBoxes;
class TConnectBox;
class TConnectWait;
class TControlInput;
class TCopyMonitor;
class TProgressBox;

// The copy dialog: two halves, source and destination, each with a database
// and a table combo box, and the copy button between them.
class TF_Traslado : public QWidget, public copy::TCopyView {
    Q_OBJECT
public:
    // Builds the dialog, hidden, and then opens the alias list; fails with the
    // engine's start-up text when the alias configuration cannot be read.
    explicit TF_Traslado(TBoxes& boxes);
    ~TF_Traslado() override;

    QGroupBox* GroupBox1;
    QGroupBox* GroupBox2;
    QGroupBox* GroupBox3;
    QGroupBox* GroupBox4;
    QGroupBox* GroupBox5;
    QGroupBox* GroupBox6;
    QPushButton* BtCopiar;
    dbaccess::TBDEItems DbBancos;
    dbaccess::TDatabase DbOri;
    dbaccess::TDatabase DbDes;
    dbaccess::TTable TabOri;
    dbaccess::TTable TabDes;
    dbaccess::TDatabaseItems DbItemsOri;
    dbaccess::TDatabaseItems DbItemsDes;
    TComboBox* CBBcoOri;
    TComboBox* CBTabOri;
    TComboBox* CBBcoDes;
    TComboBox* CBTabDes;

    // Runs the copy command, with the wait cursor over the dialog, on the
    // databases the window shows: a side whose database box names another
    // alias than its connection's (Alt+C leaves the box no exit) is connected
    // first as leaving the box would, and the copy goes on only when both sides
    // are connected to what their boxes say. Meanwhile the dialog repaints but
    // takes no input; once the copy has run about a second, the progress box
    // shows over it. A close request cancels the copy, and the dialog closes
    // once the copy's message is answered.
    void BtCopiarClick();
    // Fills both database lists with the alias names; runs once per run.
    void FormShow();
    // Lists the tables of the side's connected database, with the wait cursor.
    void CBTabOriEnter();
    void CBTabDesEnter();
    // Disconnects both sides and closes their table lists and tables.
    void FormClose();
    // Connects the side to the alias named by its database combo box, with the
    // wait cursor while the connect runs; the dialog repaints but takes no
    // input, and a connect that takes about a second shows the connect box,
    // whose cancel (or a close request) fails the connect.
    void CBBcoOriExit();
    void CBBcoDesExit();

    // Shows a failure that escaped a handler in the error box, captioned with
    // the application's name.
    void ShowError(const std::string& message);

    // Runs `action` now or, while the copy command has not reached its outcome
    // (the commit, or the failure its roll-back follows), from the loop once it
    // has: ending the program waits for that.
    void AfterCopyOutcome(std::function<void()> action);
    // The box that shows how a long copy goes, while it is shown; else null.
    TProgressBox* ProgressBox() const;
    // The box over a long connect, while it is shown; else null.
    TConnectBox* ConnectBox() const;

    // copy::TCopyView
    void ShowMessage(const std::string& text) override;
    void FocusCopyButton() override;
    std::string TableText(copy::TSide side) override;
    dbaccess::TDatabase& Database(copy::TSide side) override;
    dbaccess::TTable& Table(copy::TSide side) override;
    bool Progress(const copy::TCopyProgress& progress) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // One half of the dialog: what the connection and listing steps touch.
    struct TSideParts {
        TComboBox* databaseBox;
        TComboBox* tableBox;
        dbaccess::TDatabase& connection;
        dbaccess::TDatabaseItems& tableList;
        const char* word;
    };
    TSideParts Side(copy::TSide side);
    // The connection step; false when its connect failed (its message shown).
    bool ConnectSide(copy::TSide side);
    // A close request while a handler waits on a database: the wait stops as
    // Cancelar stops it, and the dialog closes once the handler has ended.
    void AskToClose();
    // Closes the dialog from the loop when a close request came while a
    // handler waited on a database.
    void CloseIfAsked();
    void ListTables(copy::TSide side);

    void BuildControls();
    // Ties the exit and enter steps to the controls, and the keys and presses
    // that they take.
    void WireControls();
    // Runs after every box: the owner may be left inactive, and a press that
    // opened a box must not turn into a click later.
    void BoxClosed();
    std::optional<dbaccess::TLogin> Login(const dbaccess::TDatabase& connection, const std::string& userName);

    TBoxes& m_boxes;
    std::unique_ptr<TCopyMonitor> m_copyMonitor;
    std::unique_ptr<TControlInput> m_controlInput;
    TConnectWait* m_connectWait = nullptr;  // while a connect runs
    bool m_closeAsked = false;
    QScrollArea* m_scroller = nullptr;
    bool m_formShown = false;
};

// The one dialog of the program, while it exists.
extern TF_Traslado* F_Traslado;
