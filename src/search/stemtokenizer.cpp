/*
 * Plugs the stemmer into SQLite's FTS5 as a custom tokenizer, through three C callbacks that
 * create, delete and run it. Registration fetches the FTS5 interface from an open connection and
 * adds the callbacks under StemTokenizerName. When text is tokenized, each word goes to FTS5 as
 * its stem together with its byte range in the original text, except that a prefix query's last
 * word is only folded and auxiliary calls get the words unchanged. Registration belongs to one
 * connection, so it has to be repeated for each connection that uses such a table.
 */
#include "stemtokenizer.h"

#include "wordfold.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

#include <new>

namespace zorvo::search {

namespace {

// FTS5 sees this only as an opaque Fts5Tokenizer pointer. Each instance has its own stemmer, and
// with it its own cache of stems.
struct Tokenizer {
    Stemmer stemmer;
};

// On success FTS5 owns the object and hands it back to deleteTokenizer; the module arguments are
// ignored.
int createTokenizer(void *, const char **, int, Fts5Tokenizer **out)
{
    auto *tokenizer = new (std::nothrow) Tokenizer;
    if (!tokenizer) {
        return SQLITE_NOMEM;
    }
    *out = reinterpret_cast<Fts5Tokenizer *>(tokenizer);
    return SQLITE_OK;
}

void deleteTokenizer(Fts5Tokenizer *tokenizer)
{
    delete reinterpret_cast<Tokenizer *>(tokenizer);
}

int tokenize(Fts5Tokenizer *handle, void *context, int flags, const char *text, int length,
             int (*token)(void *, int, const char *, int, int, int))
{
    if (!text || length <= 0) {
        return SQLITE_OK;
    }
    auto *tokenizer = reinterpret_cast<Tokenizer *>(handle);
    // The start of a word that a query asks for (a trailing *) is given as
    // typed, not stemmed: the search has already chosen how much of it to keep.
    const bool prefix = (flags & FTS5_TOKENIZE_QUERY) && (flags & FTS5_TOKENIZE_PREFIX);
    int status = SQLITE_OK;
    if (flags & FTS5_TOKENIZE_AUX) {
        // Snippets and highlights count the words to find their places and
        // take the matches from the index: the words' own forms are not read.
        forEachWordSpan(std::string_view(text, std::size_t(length)), [&](std::size_t start, std::size_t end) {
            // After the first status other than SQLITE_OK the remaining words are passed over, so
            // that status is the one that reaches the return.
            if (status == SQLITE_OK) {
                status = token(context, 0, text + start, int(end - start), int(start), int(end));
            }
        });
        return status == SQLITE_DONE ? SQLITE_OK : status;
    }
    try {
        const std::string_view all(text, std::size_t(length));
        std::size_t heldStart = 0;
        std::size_t heldEnd = 0;
        bool holding = false;
        // The word may be shorter than its range: its bytes are the stem, while start and end
        // point into the original text.
        const auto give = [&](std::string_view word, std::size_t start, std::size_t end) {
            if (status == SQLITE_OK) {
                status = token(context, 0, word.data(), int(word.size()), int(start), int(end));
            }
        };
        // For the prefix query text "local netw", the first word is held as 0 to 5; the second
        // causes "local" to be stemmed and given, and is then held as 6 to 10. After the loop
        // "netw" is given folded but unstemmed.
        forEachWordSpan(all, [&](std::size_t start, std::size_t end) {
            if (holding) {
                // The view that stem() returns lasts only until a later call, so it is passed on
                // at once.
                give(tokenizer->stemmer.stem(all.substr(heldStart, heldEnd - heldStart)), heldStart, heldEnd);
            }
            if (prefix) {
                heldStart = start; // the last word waits: it may be the start
                heldEnd = end;
                holding = true;
            } else {
                give(tokenizer->stemmer.stem(all.substr(start, end - start)), start, end);
            }
        });
        if (holding) {
            give(foldSpan(all.substr(heldStart, heldEnd - heldStart)), heldStart, heldEnd);
        }
    } catch (const std::bad_alloc &) {
        // The exception must not travel through SQLite's C code, so it becomes a status here.
        return SQLITE_NOMEM;
    }
    // FTS5 asks to stop with SQLITE_DONE; that is not an error of ours.
    return status == SQLITE_DONE ? SQLITE_OK : status;
}

fts5_api *fts5Of(sqlite3 *db)
{
    fts5_api *api = nullptr;
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &statement, nullptr) != SQLITE_OK) {
        return nullptr;
    }
    // The fts5() function writes its interface pointer through the bound address during the step;
    // the type string must match exactly, or api stays null.
    sqlite3_bind_pointer(statement, 1, &api, "fts5_api_ptr", nullptr);
    sqlite3_step(statement);
    sqlite3_finalize(statement);
    return api;
}

} // namespace

bool registerStemTokenizer(sqlite3 *db, QString *error)
{
    const auto fail = [error](const QString &message) {
        if (error) {
            *error = message;
        }
        return false;
    };
    if (!db) {
        return fail(QStringLiteral("no SQLite connection"));
    }
    fts5_api *api = fts5Of(db);
    if (!api || api->iVersion < 2) {
        return fail(QStringLiteral("SQLite was built without FTS5"));
    }
    // A local is enough, since FTS5 copies the three function pointers.
    fts5_tokenizer tokenizer { createTokenizer, deleteTokenizer, tokenize };
    if (api->xCreateTokenizer(api, StemTokenizerName, nullptr, &tokenizer, nullptr) != SQLITE_OK) {
        return fail(QString::fromUtf8(sqlite3_errmsg(db)));
    }
    return true;
}

bool registerStemTokenizer(const QSqlDatabase &db, QString *error)
{
    // The type name is compared before the cast below, because other drivers put other handle
    // types into the variant.
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) {
        if (error) {
            *error = QStringLiteral("the connection is not one of the SQLite driver");
        }
        return false;
    }
    // constData() points at the stored pointer, not at the database, hence the one dereference. A
    // null handle is turned away by the other overload.
    return registerStemTokenizer(*static_cast<sqlite3 *const *>(handle.constData()), error);
}

} // namespace zorvo::search
