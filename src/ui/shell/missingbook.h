#pragma once

#include <QDialog>
#include <QString>

class QFileDialog;
class QLabel;
class QPushButton;

namespace zorvo {

// What reading mode shows when it finds no book: the message that says
// where it looked, "Открыть учебник…" (a folder chooser), "Пример учебника"
// when the sample book is there, and "OK", which gives up. A chosen folder
// without a book is named in a message and the box stays; so does a
// chooser cancelled.
class MissingBookDialog : public QDialog {
    Q_OBJECT

public:
    MissingBookDialog(const QString &missingFile, const QString &sampleBookDir, QWidget *parent = nullptr);

    // The folder of the book chosen, once the dialog was accepted.
    QString chosenFolder() const { return m_chosen; }

private:
    void chooseFolder();
    QFileDialog *folderChooser();

    QString m_sampleBookDir;
    QString m_chosen;
    QLabel *m_text = nullptr;
    QPushButton *m_open = nullptr;
    QPushButton *m_sample = nullptr;
    QPushButton *m_ok = nullptr;
    QFileDialog *m_chooser = nullptr;
};

} // namespace zorvo
