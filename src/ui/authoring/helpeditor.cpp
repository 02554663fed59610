/*
 * Edits the book's help text in a small window that works on a copy in its text box. showEvent
 * loads the text from the book, converting its line ends, and confirm converts it back, stores it
 * and sends helpChanged. Closing by Cancel leaves the book as it was, and the next showing loads
 * the stored text again.
 */
#include "helpeditor.h"

#include "book/book.h"
#include "memotext.h"
#include "widgets/fonts.h"
#include "widgets/messageboxes.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>

namespace zorvo {

HelpEditor::HelpEditor(Book &book, QWidget *parent)
    : QDialog(parent, Qt::Tool)
    , m_book(book)
{
    setObjectName(QStringLiteral("HelpEntrer"));
    setWindowTitle(QStringLiteral("Ввод текста помощи"));
    setFont(windowFont());
    setFixedSize(360, 205);
    setModal(false);

    auto *frame = new QGroupBox(QStringLiteral("Текст помощи"), this);
    frame->setObjectName(QStringLiteral("GroupBox1"));
    frame->setGeometry(16, 16, 321, 145);
    m_memo = new QPlainTextEdit(frame);
    m_memo->setObjectName(QStringLiteral("Memo1"));
    m_memo->setGeometry(8, 16, 305, 121);
    m_memo->setTabChangesFocus(true);
    m_memo->setAccessibleName(frame->title());

    m_ok = new QPushButton(QStringLiteral("Ok"), this);
    m_ok->setObjectName(QStringLiteral("OkButton"));
    m_ok->setGeometry(144, 176, 75, 25);
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("CancelButton"));
    m_cancel->setGeometry(240, 176, 75, 25);

    connect(m_ok, &QPushButton::clicked, this, &HelpEditor::confirm);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Key presses go to the focused text box first, so Ctrl+Enter is caught before it gets them.
    m_memo->installEventFilter(this);
}

bool HelpEditor::eventFilter(QObject *watched, QEvent *event)
{
    // Enter breaks a line in the text; Ctrl+Enter confirms.
    if (watched == m_memo && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() & Qt::ControlModifier) {
            confirm();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void HelpEditor::showEvent(QShowEvent *event)
{
    // The whole text: the root's copy holds only its first 255 characters.
    m_memo->setPlainText(fromWindowsLines(m_book.helpText));
    QDialog::showEvent(event);
    // Comes after the base handler, which may place the dialog itself and would undo the centring.
    centreOnScreen(this);
    m_memo->setFocus();
}

void HelpEditor::confirm()
{
    const QString text = toWindowsLines(m_memo->toPlainText());
    if (!m_book.tree.isEmpty()) {
        // Of a text of 300 characters the root record keeps 255, while helpText below keeps them
        // all.
        m_book.tree.first().helpCopy.setText(text);
    }
    m_book.helpText = text;
    accept();
    // Sent after both copies are stored, so a listener reads the new text.
    emit helpChanged();
}

} // namespace zorvo
