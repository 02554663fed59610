#pragma once

#include <QImage>
#include <QList>
#include <QString>

// Question banks as other systems keep them: categories of choice questions
// whose text is HTML, with the share of the mark each choice carries. The
// readers of Moodle XML, GIFT and Aiken fill one in and the writers write one
// out; bankimport.h and bankexport.h move it to and from a test package.

namespace zorvo {

struct BankChoice {
    QString html; // the choice's text
    double fraction = 0; // its share of the mark in percent, -100 to 100
};

struct BankQuestion {
    QString name;
    QString html; // the question's text, its pictures taken out
    QList<QImage> pictures; // shown below the text, in the order the text had them
    QList<BankChoice> choices;
    bool single = true; // one choice is taken (radio buttons); else any (check boxes)
    int number = 0; // its place among the questions of its file (or test), from 1
    qint64 line = 0; // where it starts in its file; 0 when it has no file
};

struct BankCategory {
    QString name; // the last segment of the category's path
    QList<BankQuestion> questions;
};

struct QuestionBank {
    QList<BankCategory> categories;

    qsizetype questionCount() const;
};

// Where a reader met a fault: the message, with the line and column when the
// file gives them (0 when it does not).
struct ExchangeError {
    QString message;
    qint64 line = 0;
    qint64 column = 0;

    // "line 12, column 5: message", or the message alone.
    QString text() const;
};

// "question 3 "Name" (line 40)": how the report names a question.
QString questionLabel(const BankQuestion &question);
// HTML of two texts, the first above the second.
QString joinedHtml(const QString &above, const QString &below);

// Plain text as HTML: the characters that HTML reserves escaped, line breaks kept.
QString plainTextToHtml(const QString &text);
// Markdown as HTML, through the text document's reader.
QString markdownToHtml(const QString &markdown);

// The path segments of a category such as "$course$/top/Algebra//Geometry",
// where a doubled slash is a slash within a name: "$course$", "top",
// "Algebra/Geometry". The last one names the test.
QStringList categoryPath(const QString &path);
QString categoryPathText(const QStringList &segments);

} // namespace zorvo
