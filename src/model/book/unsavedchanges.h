#pragma once

#include <QByteArray>

namespace zorvo {

struct TestPackage;

// Whether the book in memory differs from the book file: the book's own
// records are marked changed by the windows that change them; the test
// package, which the test editor changes on its own, is compared with what
// it was when the book was last read or saved.
class UnsavedChanges {
public:
    // The book was read from its file or written to it (or is a new, empty one).
    void saved(const TestPackage &package);
    // The tree, the look, the pictures, the settings or the help text changed.
    void bookChanged() { m_book = true; }

    bool bookModified() const { return m_book; }
    bool packageModified(const TestPackage &package) const;
    bool modified(const TestPackage &package) const { return m_book || packageModified(package); }

private:
    static QByteArray digest(const TestPackage &package);

    bool m_book = false;
    QByteArray m_package;
};

} // namespace zorvo
