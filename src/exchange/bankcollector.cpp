/*
 * Groups questions, taken in the order they are read, into categories, with m_current as the index
 * of the open one. A description waits in m_description until the next question puts its text and
 * pictures before its own; a new category or a second description drops it with a note. finish
 * moves the filled categories out and clears the list while m_current and m_indexes stay, so it
 * has to be the last call.
 */
#include "bankcollector.h"

namespace zorvo {

BankCollector::BankCollector(const QString &fallbackCategory, ImportReport &report)
    : m_fallback(fallbackCategory)
    , m_report(report)
{
}

void BankCollector::startCategory(const QString &path)
{
    dropDescription();
    QStringList segments = categoryPath(path);
    // The length check keeps a segment that is a lone "$", which both starts and ends with that
    // sign.
    if (!segments.isEmpty() && segments.first().size() > 1 && segments.first().startsWith(u'$')
        && segments.first().endsWith(u'$')) {
        segments.removeFirst();
    }
    if (!segments.isEmpty() && segments.first() == QLatin1String("top")) {
        segments.removeFirst();
    }
    const QString key = segments.join(u'\n');
    if (const auto found = m_indexes.constFind(key); found != m_indexes.constEnd()) {
        m_current = *found;
        return;
    }
    // Categories are told apart by the whole path but named by its last segment: "A/X" and "B/X"
    // make two, both named X. An empty path takes the fallback name.
    m_categories.append({ segments.isEmpty() ? m_fallback : segments.last(), {} });
    m_current = int(m_categories.size() - 1);
    m_indexes.insert(key, m_current);
}

void BankCollector::holdDescription(const TextWithPictures &text, const BankQuestion &description)
{
    dropDescription();
    m_description = std::pair(text, description);
}

void BankCollector::addQuestion(BankQuestion question)
{
    if (m_description) {
        question.html = joinedHtml(m_description->first.html, question.html);
        question.pictures = m_description->first.pictures + question.pictures;
        m_description.reset();
    }
    // This comes after the description is merged, since startCategory would drop one still
    // waiting.
    if (m_current < 0) {
        startCategory(QString());
    }
    m_categories[m_current].questions.append(question);
}

void BankCollector::finish(QuestionBank &bank)
{
    dropDescription();
    for (BankCategory &c : m_categories) {
        if (!c.questions.isEmpty()) {
            bank.categories.append(std::move(c));
        }
    }
    m_categories.clear();
}

void BankCollector::dropDescription()
{
    if (m_description) {
        m_report.note(QStringLiteral("%1: a description with no question after it in its category is left out")
                          .arg(questionLabel(m_description->second)));
        m_description.reset();
    }
}

} // namespace zorvo
