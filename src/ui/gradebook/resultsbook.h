#pragma once

#include "results/classsettings.h"
#include "results/runrecord.h"

#include <QDialog>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace zorvo {

struct AppState;
class TeacherAddress;

// Asks the teacher where the class's results are read from: a server's
// address with the teacher's own user and password, or a folder.
class ResultsAddressWindow : public QDialog {
    Q_OBJECT

public:
    explicit ResultsAddressWindow(QWidget *parent = nullptr);

    // Starts from the class's address, its user and password left out.
    void setSuggestion(const ResultsDestination &classDestination, const QString &current);
    // The address with the password in it; empty when cancelled.
    QString ask();

    QLineEdit *addressEdit() const { return m_address; }
    QLineEdit *userEdit() const { return m_user; }
    QLineEdit *passwordEdit() const { return m_password; }
    QString address() const;

private:
    QLineEdit *m_address = nullptr;
    QLineEdit *m_user = nullptr;
    QLineEdit *m_password = nullptr;
    QString m_keptPassword; // of the address kept before; an empty field keeps it
};

// "Результаты": the class's runs of this book as a table the teacher can
// sort, filter by test and taker, save as CSV, and print or save as a class
// sheet with each question's share of right answers.
class ResultsBookWindow : public QWidget {
    Q_OBJECT

public:
    ResultsBookWindow(AppState &state, ClassSettings settings, QString logPath, TeacherAddress &teacher,
                      QWidget *parent = nullptr);

    // Reads the runs again; asks for the teacher's address first when the
    // class's results are on a server and none is kept.
    void reload();
    // Where the runs were read from, as shown (no password).
    QString sourceText() const;

    QTableView *table() const { return m_table; }
    QComboBox *testFilter() const { return m_test; }
    QLineEdit *takerFilter() const { return m_taker; }
    QLabel *statusLabel() const { return m_status; }
    const QList<RunRecord> &runs() const { return m_runs; }
    // The runs the filters leave, in the table's order.
    QList<RunRecord> shownRuns() const;

    bool exportCsv(const QString &path);
    bool saveClassSheetPdf(const QString &path);
    void printClassSheet();
    void changeAddress();

    // The teacher's address window, for tests to answer; null until asked.
    ResultsAddressWindow *addressWindow() const { return m_addressWindow; }

private:
    void setupControls();
    void refill();
    ResultsDestination source(bool askWhenMissing);

    AppState &m_state;
    ClassSettings m_settings;
    QString m_logPath;
    TeacherAddress &m_teacher;
    QList<RunRecord> m_runs;
    ResultsDestination m_source;
    QComboBox *m_test = nullptr;
    QLineEdit *m_taker = nullptr;
    QTableView *m_table = nullptr;
    QStandardItemModel *m_model = nullptr;
    QLabel *m_status = nullptr;
    ResultsAddressWindow *m_addressWindow = nullptr;
    bool m_askedForAddress = false;
};

} // namespace zorvo
