#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace zorvo {

struct Book;

// The help-text window: the book's help text, which the help button of the
// reader shows. Not modal. "Ok" keeps the whole text in the book and its
// first 255 characters in the root record.
class HelpEditor : public QDialog {
    Q_OBJECT

public:
    explicit HelpEditor(Book &book, QWidget *parent = nullptr);

    QPlainTextEdit *memo() const { return m_memo; }

signals:
    void helpChanged();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void confirm();

    Book &m_book;
    QPlainTextEdit *m_memo = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};

} // namespace zorvo
