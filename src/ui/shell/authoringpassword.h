#pragma once

#include <QString>

class QSettings;

namespace zorvo {

// The password that opens authoring mode. It lives in the user's settings,
// never in the book, and only as a salted PBKDF2 hash of its UTF-8 text.
// Unset means empty.
class AuthoringPassword {
public:
    // Hashes are refused with more rounds than this: a settings file must
    // not be able to make the check run for hours.
    static constexpr int MaxIterations = 10'000'000;

    explicit AuthoringPassword(QSettings &settings);

    bool isSet() const;
    // Exact comparison: the same characters, case included.
    bool matches(const QString &entered) const;
    // An empty password clears the setting.
    void set(const QString &password);

    // The user's settings file, readable by the user alone.
    static QSettings *openUserSettings();

private:
    QSettings &m_settings;
};

} // namespace zorvo
