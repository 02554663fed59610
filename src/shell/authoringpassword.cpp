/*
 * Keeps the authoring password as one text record in QSettings: scheme, iteration count, salt and
 * derived key, joined by '$'. set draws a fresh salt, derives the key and writes the record;
 * matches takes it apart and derives again with the stored salt and count. Both go through derive,
 * so a change of its hash or key length makes stored records stop matching.
 */
#include "authoringpassword.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QSettings>

namespace zorvo {

namespace {

const QString SettingKey = QStringLiteral("security/authoringPassword");
const QByteArray Scheme = QByteArrayLiteral("pbkdf2-sha256");
constexpr int Iterations = 120000;
constexpr int KeyLength = 32;
constexpr int SaltLength = 16;

QByteArray derive(const QByteArray &password, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password, salt, iterations, KeyLength);
}

// Differences gather in diff and the loop runs to the end, so the time taken does not show where
// the first wrong byte lies.
bool constantTimeEqual(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size()) {
        return false;
    }
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return diff == 0;
}

} // namespace

AuthoringPassword::AuthoringPassword(QSettings &settings)
    : m_settings(settings)
{
}

// The object has no parent: the caller owns it and must keep it alive while an AuthoringPassword
// refers to it.
QSettings *AuthoringPassword::openUserSettings()
{
    return new QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("zorvo"), QStringLiteral("zorvo"));
}

bool AuthoringPassword::isSet() const
{
    return m_settings.contains(SettingKey);
}

bool AuthoringPassword::matches(const ShortString &entered) const
{
    if (!isSet()) {
        return entered.isEmpty();
    }
    // Stored as "pbkdf2-sha256$iterations$salt$hash", salt and hash in base64.
    const QList<QByteArray> parts = m_settings.value(SettingKey).toByteArray().split('$');
    if (parts.size() != 4 || parts[0] != Scheme) {
        return false;
    }
    bool ok = false;
    // The count is read from the record, so passwords stored under another count still match after
    // Iterations changes.
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations <= 0) {
        return false;
    }
    const QByteArray salt = QByteArray::fromBase64(parts[2]);
    const QByteArray expected = QByteArray::fromBase64(parts[3]);
    return constantTimeEqual(derive(entered.rawText(), salt, iterations), expected);
}

void AuthoringPassword::set(const ShortString &password)
{
    if (password.isEmpty()) {
        m_settings.remove(SettingKey);
        m_settings.sync();
        return;
    }
    QByteArray salt(SaltLength, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    const QByteArray record = Scheme + '$' + QByteArray::number(Iterations) + '$' + salt.toBase64() + '$'
        + derive(password.rawText(), salt, Iterations).toBase64();
    m_settings.setValue(SettingKey, record);
    m_settings.sync();
}

} // namespace zorvo
