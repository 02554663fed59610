/*
 * Keeps one password as a salted hash record in a settings store and checks entries against it.
 * set() writes the record with a fresh salt; matches() splits it, derives a hash from the entry
 * with the stored salt and rounds, and compares the two. enter() does the same check and then
 * renews a record that has fewer rounds than Iterations. The QSettings object is held by
 * reference, so it must outlive the AuthoringPassword.
 */
#include "authoringpassword.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QSettings>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zorvo {

namespace {

const QString SettingKey = QStringLiteral("security/authoringPassword");
const QByteArray Scheme = QByteArrayLiteral("pbkdf2-sha256");
constexpr int KeyLength = 32;
constexpr int SaltLength = 16;

QByteArray derive(const QByteArray &password, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password, salt, iterations, KeyLength);
}

// The loop gathers the differing bits of all bytes in diff rather than leaving at the first
// mismatch, so the time taken does not tell how many leading bytes agreed.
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

// The object returned has no parent: the caller owns it and must delete it.
QSettings *AuthoringPassword::openUserSettings()
{
    auto *settings
        = new QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("zorvo"), QStringLiteral("zorvo"));
    // The file holds the hash: it is made, or kept, readable by the user
    // alone before anything is written to it. Later saves keep its mode.
    const QString path = settings->fileName();
    // open() makes the file but not its folder, so the folder has to exist first.
    QDir().mkpath(QFileInfo(path).path());
    // Without O_TRUNC the contents of an existing file stay. The mode given here counts only for a
    // new file, hence the fchmod() for one that was there already.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::fchmod(fd, 0600);
        ::close(fd);
    }
    return settings;
}

bool AuthoringPassword::isSet() const
{
    return m_settings.contains(SettingKey);
}

bool AuthoringPassword::matches(const QString &entered) const
{
    if (!isSet()) {
        return entered.isEmpty();
    }
    // Stored as "pbkdf2-sha256$iterations$salt$hash", salt and hash in base64.
    const QList<QByteArray> parts = m_settings.value(SettingKey).toByteArray().split('$');
    // A record of another shape or scheme matches nothing, not even an empty entry.
    if (parts.size() != 4 || parts[0] != Scheme) {
        return false;
    }
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    // Checked before derive(), whose cost grows with the rounds: 10,000,000 is still accepted,
    // 10,000,001 is refused.
    if (!ok || iterations <= 0 || iterations > MaxIterations) {
        return false;
    }
    const QByteArray salt = QByteArray::fromBase64(parts[2]);
    const QByteArray expected = QByteArray::fromBase64(parts[3]);
    return constantTimeEqual(derive(entered.toUtf8(), salt, iterations), expected);
}

int AuthoringPassword::storedIterations() const
{
    const QList<QByteArray> parts = m_settings.value(SettingKey).toByteArray().split('$');
    bool ok = false;
    const int iterations = parts.size() == 4 && parts[0] == Scheme ? parts[1].toInt(&ok) : 0;
    return ok && iterations > 0 && iterations <= MaxIterations ? iterations : 0;
}

bool AuthoringPassword::enter(const QString &entered)
{
    if (!matches(entered)) {
        return false;
    }
    // storedIterations() gives 0 when nothing is stored, so isSet() keeps an accepted empty entry
    // from reaching set(). A record of 100,000 rounds is rewritten here with 600,000, under a new
    // salt.
    if (isSet() && storedIterations() < Iterations) {
        set(entered);
    }
    return true;
}

void AuthoringPassword::set(const QString &password)
{
    if (password.isEmpty()) {
        m_settings.remove(SettingKey);
        m_settings.sync();
        return;
    }
    QByteArray salt(SaltLength, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    // Neither digits nor base64 contain '$', so matches() gets exactly four parts back from its
    // split.
    const QByteArray record = Scheme + '$' + QByteArray::number(Iterations) + '$' + salt.toBase64() + '$'
        + derive(password.toUtf8(), salt, Iterations).toBase64();
    m_settings.setValue(SettingKey, record);
    m_settings.sync();
}

} // namespace zorvo
