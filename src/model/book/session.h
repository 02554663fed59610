#pragma once

#include "book.h"
#include "quiz/testrecords.h"
#include "records/shortstring.h"

#include <QString>

namespace zorvo {

// The mode flags and start-up values that every window reads.
struct Session {
    bool authoringMode = false; // authoring mode; fixed at start-up
    bool editingTests = false; // tests are being edited rather than taken
    QString bookDir; // the book's folder, with a trailing separator
    QString bookFileName;
    QString passwordPrompt; // caption of the password window's group
    ShortString enteredPassword; // the text last confirmed in the password window
    ShortString bookPasswordAtStart; // the book's password as read at start-up

    QString bookFilePath() const { return bookDir + bookFileName; }
};

// Everything the process holds: the book, the test package, the run and the
// session. The program has one (app()); tests make their own.
struct AppState {
    Book book;
    TestPackage tests;
    TestRun run;
    Session session;
};

AppState &app();

} // namespace zorvo
