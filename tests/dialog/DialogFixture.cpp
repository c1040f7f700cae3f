/*
 * Builds each dialog test's setting: three SQLite files in the test's temporary folder, an alias
 * configuration pointing at them, and the dialog handed the fixture's answering boxes. SetUp
 * writes the files and the configuration before any Build, so the dialog starts against these
 * aliases. The helpers then drive the built dialog through its boxes and the focus widget, and
 * WaitFor lets queued events run until a condition holds.
 */
#include "DialogFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>

using testsupport::TSqliteFile;

namespace {

// Shared by source and destination, so both start with the same two table layouts; the empty
// database gets neither.
const char* kTables =
    "CREATE TABLE pessoa (id INTEGER PRIMARY KEY, nome VARCHAR(40), salario DOUBLE);"
    "CREATE TABLE cidade (codigo INTEGER, nome VARCHAR(30));";

}  // namespace

void TDialogTest::SetUp() {
    {
        // The files are opened in an inner block so every handle goes out of scope before the
        // configuration points the program at them.
        TSqliteFile source(m_dir / "origem.db");
        source.Exec(kTables);
        source.Exec(
            "INSERT INTO pessoa VALUES (1, 'Ana', 1500.5), (2, 'João', 2000);"
            "INSERT INTO cidade VALUES (10, 'Recife');");
        TSqliteFile destination(m_dir / "destino.db");
        destination.Exec(kTables);
        // The destination starts with a row of its own, id 7, so tests can tell whether a copy
        // replaced the existing rows or a rollback kept them.
        destination.Exec("INSERT INTO pessoa VALUES (7, 'Antigo', 1);");
        TSqliteFile empty(m_dir / "vazio.db");
        // Setting user_version writes to the file without creating a table, so Vazio is a real
        // database with no tables.
        empty.Exec("PRAGMA user_version = 1;");
    }
    const std::string dir = m_dir.Path().string();
    // Each section names an alias and its file; with m_dir at /tmp/x, Origem's line reads
    // PATH=/tmp/x/origem.db. ExtraAliases lets a subclass append sections before the file is
    // written.
    m_aliases = "[Origem]\nTYPE=SQLITE\nPATH=" + dir + "/origem.db\n[Destino]\nTYPE=SQLITE\nPATH=" + dir +
                "/destino.db\n[Vazio]\nTYPE=SQLITE\nPATH=" + dir + "/vazio.db\n" + ExtraAliases();
    testsupport::UseAliases(m_dir / "aliases.ini", m_aliases);
}

void TDialogTest::AddAliases(const std::string& sections) {
    m_aliases += sections;
    // Rewrites the whole file from the accumulated text, so earlier sections are kept and the new
    // ones follow them.
    testsupport::UseAliases(m_dir / "aliases.ini", m_aliases);
}

void TDialogTest::TearDown() {
    m_dialog.reset();
}

void TDialogTest::Build() {
    m_dialog = std::make_unique<TF_Traslado>(m_boxes);
}

void TDialogTest::ShowDialog() {
    m_dialog->show();
    m_dialog->activateWindow();
    // Waits until the window is active so key presses reach the dialog; a failed ASSERT here
    // returns only from this helper, not from the calling test.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_dialog.get()));
}

void TDialogTest::ConnectSides(const std::string& sourceAlias, const std::string& destinationAlias) {
    TF_Traslado& dialog = Dialog();
    // Sets both the boxes' texts and the databases' alias names, then opens the databases directly
    // without going through the dialog's own handlers.
    dialog.CBBcoOri->setEditText(QString::fromStdString(sourceAlias));
    dialog.CBBcoDes->setEditText(QString::fromStdString(destinationAlias));
    dialog.DbOri.SetAliasName(sourceAlias);
    dialog.DbDes.SetAliasName(destinationAlias);
    dialog.DbOri.Open();
    dialog.DbDes.Open();
}

void TDialogTest::Press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    // The key goes to whichever widget holds the focus at that moment, so the dialog's own focus
    // moves decide where it lands.
    QTest::keyClick(Focused(), key, modifiers);
}

void TDialogTest::TypeInto(QComboBox* box, const QString& text) {
    box->setFocus(Qt::OtherFocusReason);
    // Selecting the old text first makes the typed text replace it rather than extend it.
    box->lineEdit()->selectAll();
    QTest::keyClicks(box, text);
}

QWidget* TDialogTest::Focused() const {
    return QApplication::focusWidget();
}

QStringList TDialogTest::Items(const QComboBox* box) const {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
}

// Polls every 10 ms, letting events run in between, and returns false once more than a second has
// passed, so a caller's ASSERT fails instead of hanging; a condition already true returns at once.
bool TDialogTest::WaitFor(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 1000) return false;
        QTest::qWait(10);
    }
    return true;
}
