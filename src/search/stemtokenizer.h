#pragma once

#include <QString>

class QSqlDatabase;
struct sqlite3;

namespace zorvo::search {

// The name under which index tables ask for the tokenizer.
inline constexpr char StemTokenizerName[] = "zorvo_stem";

// Registers the stemming tokenizer with FTS5 on one SQLite connection: the
// words of the text as forEachWord finds them, each given to FTS5 as its
// stem with its place in the original text, so that snippets and
// highlights show the text as it was written.
bool registerStemTokenizer(sqlite3 *db, QString *error = nullptr);
// The same on the connection that Qt's SQLite driver holds open.
bool registerStemTokenizer(const QSqlDatabase &db, QString *error = nullptr);

} // namespace zorvo::search
