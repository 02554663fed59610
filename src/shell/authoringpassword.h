#pragma once

#include "records/shortstring.h"

#include <QByteArray>

class QSettings;

namespace zorvo {

// The password that opens authoring mode. It lives in the user's settings,
// never in the book, and only as a salted PBKDF2 hash. Unset means empty.
class AuthoringPassword {
public:
    explicit AuthoringPassword(QSettings &settings);

    bool isSet() const;
    // Exact comparison, as with the stored text: same length, same bytes.
    bool matches(const ShortString &entered) const;
    // An empty password clears the setting.
    void set(const ShortString &password);

    static QSettings *openUserSettings();

private:
    QSettings &m_settings;
};

} // namespace zorvo
