#pragma once

#include <QString>

namespace zorvo {

// The teacher's own address of the class's results (the reading role's
// user and password, or a folder), kept in the teacher's configuration
// folder, readable by the teacher alone, never beside the book.
class TeacherAddress {
public:
    // ~/.config/zorvo/teacher.json ($XDG_CONFIG_HOME when set).
    static QString defaultPath();

    explicit TeacherAddress(QString path = defaultPath());

    QString address() const;
    // Writes it with permissions 0600; false when it cannot be written.
    bool setAddress(const QString &address);
    QString path() const { return m_path; }

private:
    QString m_path;
};

} // namespace zorvo
