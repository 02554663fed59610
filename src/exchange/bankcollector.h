#pragma once

#include "importreport.h"
#include "questionbank.h"
#include "textpictures.h"

#include <QHash>

#include <optional>

namespace zorvo {

// What the readers of every format share as they go through a file: the
// categories met so far, one a path, and a description waiting for the
// question it goes above.
class BankCollector {
public:
    BankCollector(const QString &fallbackCategory, ImportReport &report);

    // "$course$/top/Algebra": the questions that follow go into Algebra. The
    // context and the top category name none; a path met again goes on.
    void startCategory(const QString &path);
    // A text alone would score right for everyone: it goes above the next
    // question of its category.
    void holdDescription(const TextWithPictures &text, const BankQuestion &description);
    void addQuestion(BankQuestion question);
    // Every category that has questions; a description left waiting is
    // reported.
    void finish(QuestionBank &bank);

private:
    void dropDescription();

    QString m_fallback;
    ImportReport &m_report;
    QList<BankCategory> m_categories;
    QHash<QString, int> m_indexes;
    int m_current = -1;
    std::optional<std::pair<TextWithPictures, BankQuestion>> m_description;
};

} // namespace zorvo
