/*
 * Shows the runs of the open book in a table and exports what the table shows. reload() picks the
 * source, reads the runs into m_runs and rebuilds the test filter; refill() then makes the rows
 * from m_runs, and runs again whenever a filter changes. Each row remembers its run's index, so
 * shownRuns() can turn the sorted, filtered table back into records for the CSV, the PDF and the
 * printer. The address window splits a server address into fields and joins it again. The table
 * stays empty until reload() is first called.
 */
#include "resultsbook.h"

#include "sheetprinting.h"

#include "book/session.h"
#include "results/csv.h"
#include "results/runsource.h"
#include "results/sheets.h"
#include "results/teacheraddress.h"
#include "widgets/messageboxes.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace zorvo {

namespace {

// The run's place in m_runs, kept on the first cell of its row.
constexpr int RunIndexRole = Qt::UserRole + 1;
// Columns that sort as numbers.
const QList<int> NumberColumns = { 1, 5, 6, 7 };

} // namespace

ResultsAddressWindow::ResultsAddressWindow(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ResultsAddressWindow"));
    setWindowTitle(QStringLiteral("Адрес результатов класса"));
    auto *layout = new QVBoxLayout(this);
    auto *text = new QLabel(QStringLiteral("Откуда читать результаты класса: адрес сервера PostgreSQL\n"
                                           "(postgresql://сервер:порт/база) с вашим именем и паролем\n"
                                           "учителя, или путь к общей папке."),
                            this);
    layout->addWidget(text);
    auto *form = new QFormLayout;
    m_address = new QLineEdit(this);
    m_address->setObjectName(QStringLiteral("AddressEdit"));
    m_address->setMinimumWidth(360);
    m_user = new QLineEdit(this);
    m_user->setObjectName(QStringLiteral("UserEdit"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("PasswordEdit"));
    m_password->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("&Адрес:"), m_address);
    form->addRow(QStringLiteral("&Пользователь:"), m_user);
    form->addRow(QStringLiteral("П&ароль:"), m_password);
    layout->addLayout(form);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void ResultsAddressWindow::setSuggestion(const ResultsDestination &classDestination, const QString &current)
{
    QUrl url;
    if (!current.isEmpty()) {
        url = QUrl(current);
    } else if (classDestination.kind == ResultsDestination::PostgreSql) {
        url = classDestination.url;
        // The class's user name is not offered, as the teacher is to enter their own.
        url.setUserName(QString());
    }
    // Only a password from the teacher's own address is kept; one in the class's address is never
    // carried over.
    m_keptPassword = current.isEmpty() ? QString() : url.password();
    // The hint tells the teacher that a password is held without showing it.
    m_password->setPlaceholderText(m_keptPassword.isEmpty() ? QString() : QStringLiteral("пусто: прежний пароль"));
    if (url.scheme().startsWith(QLatin1String("postgres"))) {
        m_user->setText(url.userName());
        url.setUserName(QString());
        url.setPassword(QString());
        m_address->setText(url.toString());
    } else {
        m_address->setText(current.isEmpty() ? classDestination.folder : current);
    }
    // The window is reused, so a password typed last time has to be cleared.
    m_password->clear();
}

// The reverse of setSuggestion(): puts user and password back into a server address. A typed
// password wins over the kept one, and an empty user field leaves any user written in the address
// itself.
QString ResultsAddressWindow::address() const
{
    const QString text = m_address->text().trimmed();
    QUrl url(text, QUrl::StrictMode);
    // A path such as "C:/runs" parses with the scheme "c", so it takes this branch and comes back
    // unchanged apart from trimmed spaces.
    if (!url.scheme().startsWith(QLatin1String("postgres"))) {
        return text; // a folder
    }
    if (!m_user->text().trimmed().isEmpty()) {
        url.setUserName(m_user->text().trimmed());
    }
    if (!m_password->text().isEmpty()) {
        url.setPassword(m_password->text());
    } else if (!m_keptPassword.isEmpty()) {
        url.setPassword(m_keptPassword);
    }
    return url.toString();
}

// Blocks until the window is answered. Accepting with an empty address field also gives an empty
// string, which the caller cannot tell from a cancel.
QString ResultsAddressWindow::ask()
{
    m_address->setFocus();
    return exec() == QDialog::Accepted ? address() : QString();
}

// The state and the teacher's address are held by reference and must outlive the window; the
// settings and the log path are its own copies.
ResultsBookWindow::ResultsBookWindow(AppState &state, ClassSettings settings, QString logPath, TeacherAddress &teacher,
                                     QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_state(state)
    , m_settings(std::move(settings))
    , m_logPath(std::move(logPath))
    , m_teacher(teacher)
{
    setObjectName(QStringLiteral("ResultsBookWindow"));
    setWindowTitle(QStringLiteral("Результаты"));
    resize(900, 520);
    setupControls();
}

// Builds the controls once. The filter signals are connected at the very end, so nothing calls
// refill() while the table is still being made.
void ResultsBookWindow::setupControls()
{
    auto *layout = new QVBoxLayout(this);
    auto *filters = new QHBoxLayout;
    auto *testLabel = new QLabel(QStringLiteral("&Тест:"), this);
    m_test = new QComboBox(this);
    m_test->setObjectName(QStringLiteral("TestFilter"));
    m_test->setMinimumWidth(220);
    testLabel->setBuddy(m_test);
    auto *takerLabel = new QLabel(QStringLiteral("&Ученик:"), this);
    m_taker = new QLineEdit(this);
    m_taker->setObjectName(QStringLiteral("TakerFilter"));
    m_taker->setPlaceholderText(QStringLiteral("часть имени"));
    m_taker->setClearButtonEnabled(true);
    takerLabel->setBuddy(m_taker);
    filters->addWidget(testLabel);
    filters->addWidget(m_test, 1);
    filters->addWidget(takerLabel);
    filters->addWidget(m_taker, 1);
    layout->addLayout(filters);

    m_model = new QStandardItemModel(0, int(runColumnTitles().size()), this);
    m_model->setHorizontalHeaderLabels(runColumnTitles());
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("RunsTable"));
    m_table->setModel(m_model);
    m_table->setSortingEnabled(true);
    // Sets the header's sort indicator as well, which refill() reads to put new rows in order.
    m_table->sortByColumn(3, Qt::AscendingOrder); // oldest run first
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    layout->addWidget(m_table, 1);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("StatusLabel"));
    m_status->setWordWrap(true);
    layout->addWidget(m_status);

    auto *buttons = new QHBoxLayout;
    // Adds each button to the row as it is made, so the order of the calls is the order on screen.
    // The captures by reference are used only while this function runs.
    const auto button = [&](const char *name, const QString &text, auto slot) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
        return b;
    };
    button("ReloadButton", QStringLiteral("&Обновить"), [this] { reload(); });
    button("AddressButton", QStringLiteral("&Адрес…"), [this] {
        // Set before asking, so that after a cancel the reload() below does not ask a second time.
        m_askedForAddress = true;
        changeAddress();
        reload();
    });
    buttons->addStretch(1);
    button("CsvButton", QStringLiteral("Сохранить &CSV…"), [this] {
        QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить CSV"),
                                                    QStringLiteral("результаты.csv"), QStringLiteral("CSV (*.csv)"));
        if (!path.isEmpty()) {
            // The comparison ignores case: "runs.CSV" stays as it is, while "runs" becomes
            // "runs.csv".
            if (!path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive)) {
                path += QStringLiteral(".csv");
            }
            exportCsv(path);
        }
    });
    button("PrintButton", QStringLiteral("&Печать…"), [this] { printClassSheet(); });
    button("PdfButton", QStringLiteral("Сохранить в &PDF…"), [this] {
        const QString path = askPdfPath(m_state.book.settings.bookName.text(), this);
        if (!path.isEmpty()) {
            saveClassSheetPdf(path);
        }
    });
    layout->addLayout(buttons);

    connect(m_test, &QComboBox::currentIndexChanged, this, &ResultsBookWindow::refill);
    connect(m_taker, &QLineEdit::textChanged, this, &ResultsBookWindow::refill);
}

// Chooses in order: the teacher's address if it parses, then the class's shared folder, and
// otherwise an empty destination. A class server alone is never used as the source, since reading
// from it takes the teacher's own address.
ResultsDestination ResultsBookWindow::source(bool askWhenMissing)
{
    QString address = m_teacher.address();
    // The exchange stands last so that the flag is set only when the question is really put. The
    // window therefore asks by itself at most once; after that the address button is the way to
    // change it.
    if (address.isEmpty() && m_settings.results.kind == ResultsDestination::PostgreSql && askWhenMissing
        && !std::exchange(m_askedForAddress, true)) {
        changeAddress();
        address = m_teacher.address();
    }
    if (!address.isEmpty()) {
        QString error;
        const ResultsDestination d = parseDestination(address, m_state.session.bookDir, &error);
        if (error.isEmpty()) {
            return d;
        }
        m_status->setText(QStringLiteral("Адрес учителя не понят: ") + error);
    }
    if (m_settings.results.kind == ResultsDestination::Folder) {
        return m_settings.results;
    }
    return {};
}

// Describes m_source, the source of the last reload(), not an address changed since. A server
// address is masked before it is shown.
QString ResultsBookWindow::sourceText() const
{
    switch (m_source.kind) {
    case ResultsDestination::PostgreSql:
        return maskedUrl(m_source.url);
    case ResultsDestination::Folder:
        return m_source.folder;
    case ResultsDestination::LocalOnly:
        break;
    }
    return QStringLiteral("журнал этого компьютера (") + m_logPath + QLatin1Char(')');
}

// Safe to repeat: the chosen test is kept where it still exists. The order matters, as refill()
// needs both the new m_runs and the rebuilt test filter.
void ResultsBookWindow::reload()
{
    m_source = source(true);
    // The read blocks the interface, so the wait cursor goes on just before it and comes off
    // straight after, ahead of any other work.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const RunsRead read = readRuns(m_source, m_logPath, m_state.book.settings.bookName.text());
    QApplication::restoreOverrideCursor();
    m_runs = read.runs;
    QString status;
    if (!read.error.isEmpty()) {
        status = QStringLiteral("Результаты не прочитаны: ") + maskSecrets(read.error);
    } else {
        status = QStringLiteral("Прохождений: %1. Источник: %2").arg(m_runs.size()).arg(sourceText());
    }
    if (!read.warnings.isEmpty()) {
        // At most the first five warnings are shown, to keep the status short.
        status += QStringLiteral("\nПропущено: ") + read.warnings.mid(0, 5).join(QStringLiteral("; "));
    }
    m_status->setText(status);

    // Read before the list is cleared. An empty list, as on the first call, gives -1, the value
    // that stands for all tests.
    const int chosen = m_test->currentData().isValid() ? m_test->currentData().toInt() : -1;
    // Without the blocker, clearing and filling the list would each set off refill() with a
    // half-built filter. It holds to the end of the function, so the single refill() below is
    // called directly.
    QSignalBlocker block(m_test);
    m_test->clear();
    m_test->addItem(QStringLiteral("все тесты"), -1);
    const QList<Test> &tests = m_state.tests.tests;
    for (int i = 0; i < tests.size(); ++i) {
        m_test->addItem(QStringLiteral("тест %1 %2").arg(i).arg(tests.at(i).name.text()), i);
    }
    // Test 2 sits at position 3, after the entry for all tests. If it is gone, findData() gives -1
    // and the maximum falls back to position 0, all tests.
    m_test->setCurrentIndex(std::max(0, m_test->findData(chosen)));
    refill();
}

// Walks the rows as they stand, so the filters and the sort order carry over to every export. The
// stored index is needed because sorting moves rows away from their order in m_runs.
QList<RunRecord> ResultsBookWindow::shownRuns() const
{
    QList<RunRecord> list;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const int index = m_model->item(row, 0)->data(RunIndexRole).toInt();
        if (index >= 0 && index < m_runs.size()) {
            list.append(m_runs.at(index));
        }
    }
    return list;
}

// Rebuilds all rows from m_runs, with no new reading from the source. The stored indexes are valid
// only for the present m_runs, so any change to that list must be followed by this call.
void ResultsBookWindow::refill()
{
    const int test = m_test->currentData().isValid() ? m_test->currentData().toInt() : -1;
    const QString taker = m_taker->text().trimmed();
    m_model->removeRows(0, m_model->rowCount());
    for (int i = 0; i < m_runs.size(); ++i) {
        const RunRecord &r = m_runs.at(i);
        // Runs are filtered one at a time, since filtering the whole list would lose the index i
        // that the row has to store.
        if (filterRuns({ r }, test, taker).isEmpty()) {
            continue;
        }
        QList<QStandardItem *> row;
        const QStringList cells = runRow(r);
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QStandardItem;
            if (NumberColumns.contains(c)) {
                // Stored as a number so that 9 sorts before 10; as text "10" would come first.
                // Text that is not a number becomes 0.
                item->setData(cells.at(c).toInt(), Qt::DisplayRole);
            } else {
                item->setData(cells.at(c), Qt::DisplayRole);
            }
            row.append(item);
        }
        // Only the first cell carries the index, so runRow() must give at least one cell.
        row.first()->setData(i, RunIndexRole);
        m_model->appendRow(row);
    }
    // The model does not sort rows as they are appended, so the order chosen in the header is
    // applied again here.
    const int sortColumn = m_table->horizontalHeader()->sortIndicatorSection();
    if (sortColumn >= 0 && sortColumn < m_model->columnCount()) {
        m_model->sort(sortColumn, m_table->horizontalHeader()->sortIndicatorOrder());
    }
    m_table->resizeColumnsToContents();
}

// Writes only the rows shown. QSaveFile puts the data in a temporary file and replaces the target
// at commit(), so a failure at any step leaves an existing file as it was.
bool ResultsBookWindow::exportCsv(const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(runsToCsv(shownRuns())) < 0 || !file.commit()) {
        showErrorBox(QStringLiteral("Файл %1 не записан.").arg(path), this);
        return false;
    }
    return true;
}

// Covers the same filtered runs as the table. The book's name serves both as the sheet's heading
// data and as the document title passed to the writer.
bool ResultsBookWindow::saveClassSheetPdf(const QString &path)
{
    const QString book = m_state.book.settings.bookName.text();
    if (!writeSheetPdf(classSheetHtml(book, shownRuns()), path, book)) {
        showErrorBox(QStringLiteral("Файл %1 не записан.").arg(path), this);
        return false;
    }
    return true;
}

void ResultsBookWindow::printClassSheet()
{
    printWithDialog(classSheetHtml(m_state.book.settings.bookName.text(), shownRuns()), this);
}

// Changes only the kept address; the table still shows the old source until reload() is called, as
// the address button does. The window is made once and refilled before each question.
void ResultsBookWindow::changeAddress()
{
    if (!m_addressWindow) {
        m_addressWindow = new ResultsAddressWindow(this);
    }
    m_addressWindow->setSuggestion(m_settings.results, m_teacher.address());
    const QString address = m_addressWindow->ask();
    // A cancel leaves the kept address alone, so it cannot be erased by way of this window.
    if (address.isEmpty()) {
        return;
    }
    if (!m_teacher.setAddress(address)) {
        showErrorBox(QStringLiteral("Адрес не сохранён в ") + m_teacher.path(), this);
    }
}

} // namespace zorvo
