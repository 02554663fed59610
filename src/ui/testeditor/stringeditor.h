#pragma once

#include "quiz/testrecords.h"

#include <QDialog>

class QAction;
class QComboBox;
class QFontComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTextCharFormat;
class QTextEdit;
class QToolBar;

namespace zorvo {

// The size of a table to insert.
class TableSizeDialog : public QDialog {
    Q_OBJECT

public:
    explicit TableSizeDialog(QWidget *parent = nullptr);

    QSpinBox *rowsBox() const { return m_rows; }
    QSpinBox *columnsBox() const { return m_columns; }
    QPushButton *okButton() const { return m_ok; }

private:
    QSpinBox *m_rows = nullptr;
    QSpinBox *m_columns = nullptr;
    QPushButton *m_ok = nullptr;
};

// "String Editor": the RTF document of an input field or label, or the
// plain caption of another component, edited for the inspector's
// "Caption/Image" field. Its tag is the mode: -2 the caption text, -1 a new
// document, n document n of the package's store. Its rich-text box keeps
// its content from one opening to the next.
class StringEditor : public QDialog {
    Q_OBJECT

public:
    enum Mode { CaptionText = -2, NewDocument = -1 };

    explicit StringEditor(QList<RtfDocument> &rtfStrings, QWidget *parent = nullptr);

    // Opens the editor modally in the mode of tag on the inspector's field;
    // "Ok" writes the caption, or "" and then the number of the document
    // that holds the edited text, into the field.
    void edit(QLineEdit &field, int tag);
    int tag() const { return m_tag; }

    QGroupBox *group() const { return m_group; }
    QTextEdit *memoEditor() const { return m_memo; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }
    QLabel *footnote() const { return m_footnote; }
    QToolBar *formatBar() const { return m_formatBar; }
    QFontComboBox *fontNameBox() const { return m_fontName; }
    QComboBox *fontSizeBox() const { return m_fontSize; }
    // The format bar's actions by object name: "Bold", "Italic",
    // "Underline", "TextColor", "AlignLeft", "AlignCenter", "AlignRight",
    // "AlignJustify", "Subscript", "Superscript", "InsertTable".
    QAction *formatAction(const QString &name) const;
    TableSizeDialog *tableDialog() const { return m_tableDialog; }

    // The formatting commands of the bar, on the selection or at the caret.
    void setBold(bool on);
    void setItalic(bool on);
    void setUnderline(bool on);
    void setTextColor(const QColor &color);
    void setVerticalPosition(int alignment); // QTextCharFormat::VerticalAlignment
    void setParagraphAlignment(Qt::Alignment alignment);
    void insertTable(int rows, int columns);

signals:
    // Document n was rewritten in place: only its formatting changed, so
    // every component that shows it is to show it anew.
    void documentRewritten(int n);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setupFormatBar();
    void okClicked();
    void mergeFormat(const QTextCharFormat &format);
    void chooseTextColor();
    void chooseTable();
    void showCurrentFormat();
    void enableFormatting(bool on);

    QList<RtfDocument> &m_strings;
    QLineEdit *m_field = nullptr;
    int m_tag = NewDocument;
    QToolBar *m_formatBar = nullptr;
    QFontComboBox *m_fontName = nullptr;
    QComboBox *m_fontSize = nullptr;
    QGroupBox *m_group = nullptr;
    QTextEdit *m_memo = nullptr;
    QLabel *m_footnote = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    TableSizeDialog *m_tableDialog = nullptr;
};

} // namespace zorvo
