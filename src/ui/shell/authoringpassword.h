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
    // Rounds of a hash made now; hashes of fewer still match and are made
    // anew at the next entry that matches.
    static constexpr int Iterations = 600'000;

    explicit AuthoringPassword(QSettings &settings);

    bool isSet() const;
    // Exact comparison: the same characters, case included.
    bool matches(const QString &entered) const;
    // As matches(); a match of a hash of fewer rounds than are made now
    // stores the password's hash again with the rounds of today.
    bool enter(const QString &entered);
    // The rounds of the stored hash; 0 when none is stored or it is not read.
    int storedIterations() const;
    // An empty password clears the setting.
    void set(const QString &password);

    // The user's settings file, readable by the user alone.
    static QSettings *openUserSettings();

private:
    QSettings &m_settings;
};

} // namespace zorvo
