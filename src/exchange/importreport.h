#pragma once

#include <QString>
#include <QStringList>

namespace zorvo {

// What an import or export did not carry over as it stood: one line a thing
// (a question skipped, a caption shortened, a file left out), in the order met.
class ImportReport {
public:
    void note(const QString &line) { m_lines.append(line); }
    const QStringList &lines() const { return m_lines; }
    bool isEmpty() const { return m_lines.isEmpty(); }
    // Every line, each ended by a line feed.
    QString text() const;

private:
    QStringList m_lines;
};

} // namespace zorvo
