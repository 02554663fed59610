// The book's full-text search on a synthetic book of 10,000 pages of about
// 1,000 words each, drawn with Zipf frequencies from a Russian-like
// vocabulary of 20,000 word forms (stems with the endings of Russian nouns
// and adjectives, so that the stemmer has work to do).
//
//   zorvo_bench_search index   indexing the pages from disk, against loading
//                              the same extracted text into a plain FTS5 table
//                              (unicode61, no stemming) in one transaction
//   zorvo_bench_search query   p95 latency of 200 queries (words in other
//                              forms, phrases, starts of words; each word on
//                              1-10 % of the pages) to the best 50 with
//                              snippets, against 50 ms

#include "benchutil.h"
#include "search/htmltext.h"
#include "search/searchindex.h"
#include "search/searchquery.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

using namespace zorvo;
using namespace zorvo::search;

namespace {

// runQuery takes its 1-10 % band from this number, 100 to 1,000 pages, and ourIndex fails a run
// that indexes any other count.
constexpr int Pages = 10000;
constexpr int WordsPerPage = 1000;
constexpr int Vocabulary = 20000;
// Gives 20,000 / 4 = 5,000 stems. It can't exceed 6, because makePages takes that many different
// endings from paradigms of six.
constexpr int FormsPerStem = 4;

struct Word {
    QString text;
    int stem;
};

// Words are named by their index in words, which is also their frequency rank, 0 being the most
// frequent. Entry n of both text and tree describes page n.
struct SyntheticPages {
    std::vector<Word> words; // by Zipf rank
    std::vector<std::vector<int>> formsOfStem; // word indexes
    std::vector<int> pagesWith; // per word: pages it is on
    std::vector<std::vector<int>> text; // per page: word indexes
    QList<BookPage> tree;
};

QString syllable(std::mt19937_64 &rng)
{
    static const QString consonants = QStringLiteral("бвгдзклмнпрстфхцчшщ");
    static const QString vowels = QStringLiteral("аеиоуя");
    QString s;
    s += consonants[int(rng() % consonants.size())];
    s += vowels[int(rng() % vowels.size())];
    if (rng() % 3 == 0) {
        s += consonants[int(rng() % consonants.size())];
    }
    return s;
}

// Everything is drawn from one generator with a fixed seed, so both modes of the same build work
// on the same book. Adding or moving a draw changes all that comes after it.
SyntheticPages makePages()
{
    std::mt19937_64 rng(0x5A6F72766FULL);
    SyntheticPages p;
    // Noun and adjective paradigms: every stem takes the endings of one.
    const QStringList paradigms[] = {
        { QStringLiteral("ы"), QStringLiteral("ов"), QStringLiteral("ами"), QStringLiteral("ом"), QStringLiteral("а"),
          QStringLiteral("ах") },
        { QStringLiteral("а"), QStringLiteral("ы"), QStringLiteral("ой"), QStringLiteral("ами"), QStringLiteral("ах"),
          QStringLiteral("у") },
        { QStringLiteral("ый"), QStringLiteral("ая"), QStringLiteral("ые"), QStringLiteral("ого"),
          QStringLiteral("ыми"), QStringLiteral("ой") },
        { QStringLiteral("ение"), QStringLiteral("ения"), QStringLiteral("ением"), QStringLiteral("ениями"),
          QStringLiteral("ений"), QStringLiteral("ении") },
    };
    // Stems are redrawn until they are new. They all end in нт, and no ending contains those
    // letters, so the last нт of a form marks where its stem stops: different stems can't share a
    // form, and all 20,000 words differ.
    QSet<QString> used;
    const int stems = Vocabulary / FormsPerStem;
    std::vector<Word> forms;
    for (int s = 0; s < stems; ++s) {
        QString stem;
        do {
            stem.clear();
            const int syllables = 2 + int(rng() % 3);
            for (int k = 0; k < syllables; ++k) {
                stem += syllable(rng);
            }
            stem += QStringLiteral("нт");
        } while (used.contains(stem));
        used.insert(stem);
        const QStringList &endings = paradigms[rng() % 4];
        // Shuffling the six positions and taking the first four gives four different endings;
        // independent draws could give the same form twice.
        std::vector<int> order { 0, 1, 2, 3, 4, 5 };
        std::shuffle(order.begin(), order.end(), rng);
        for (int f = 0; f < FormsPerStem; ++f) {
            forms.push_back({ stem + endings[order[std::size_t(f)]], s });
        }
    }
    std::shuffle(forms.begin(), forms.end(), rng); // ranks spread over the stems
    p.words = forms;
    p.formsOfStem.resize(std::size_t(stems));
    // Has to follow the shuffle above, since it stores positions in words. Each stem gets exactly
    // four entries, so otherForm in runQuery never draws from an empty list.
    for (int w = 0; w < int(p.words.size()); ++w) {
        p.formsOfStem[std::size_t(p.words[std::size_t(w)].stem)].push_back(w);
    }

    std::vector<double> weights(p.words.size());
    for (std::size_t r = 0; r < weights.size(); ++r) {
        // The weight is 1 for the first word, 1/2 for the second, 1/100 for the hundredth. The sum
        // is about 10.5, so the first word makes up nearly a tenth of the text, and words on 1-10
        // % of the pages lie at about ranks 900 to 9,500.
        weights[r] = 1.0 / double(r + 1);
    }
    std::discrete_distribution<int> zipf(weights.begin(), weights.end());
    p.pagesWith.assign(p.words.size(), 0);
    p.text.resize(Pages);
    // The last page on which each word was counted; -1 matches no page. Pages are filled in rising
    // order, so this one array does the work of a set per page and needs no clearing.
    std::vector<int> lastPage(p.words.size(), -1);
    for (int page = 0; page < Pages; ++page) {
        auto &text = p.text[std::size_t(page)];
        text.reserve(WordsPerPage);
        for (int k = 0; k < WordsPerPage; ++k) {
            const int w = zipf(rng);
            text.push_back(w);
            // A word drawn three times for page 7 is counted at the first draw and skipped at the
            // other two, as lastPage is then 7.
            if (lastPage[std::size_t(w)] != page) {
                lastPage[std::size_t(w)] = page;
                ++p.pagesWith[std::size_t(w)];
            }
        }
        // The path is relative to the book folder and has to match the file name that writePages
        // uses.
        p.tree.append({ QStringLiteral("pages/p%1.html").arg(page),
                        { QStringLiteral("Раздел %1. %2").arg(page).arg(p.words[std::size_t(text[0])].text) } });
    }
    return p;
}

// Wraps the words in markup that the text extraction has to work through. The heading repeats the
// first word, which the body holds anyway, so pagesWith stays right for the finished page.
QByteArray pageHtml(const SyntheticPages &p, int page)
{
    const auto &text = p.text[std::size_t(page)];
    QString html = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Страница %1</title>"
                                  "<style>p { margin: 0 }</style></head><body><h1>%2</h1>\n<p>")
                       .arg(page)
                       .arg(p.words[std::size_t(text[0])].text);
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (k > 0 && k % 100 == 0) {
            html += QStringLiteral("</p>\n<p>");
        } else if (k > 0) {
            html += QLatin1Char(' ');
        }
        // Words 7, 257, 507 and 757 become links to the next page, the last page linking back to
        // page 0; words 11, 311, 611 and 911 are bold. The two sets can't meet.
        if (k % 250 == 7) {
            html += QStringLiteral("<a href=\"p%1.html\">").arg((page + 1) % Pages) + p.words[text[k]].text
                + QStringLiteral("</a>");
        } else if (k % 300 == 11) {
            html += QStringLiteral("<b>") + p.words[text[k]].text + QStringLiteral("</b>");
        } else {
            html += p.words[text[k]].text;
        }
    }
    html += QStringLiteral("</p>\n<table><tr><td>Итог</td><td>%1</td></tr></table></body></html>\n").arg(page);
    return html.toUtf8();
}

bool writePages(const SyntheticPages &p, const QString &folder)
{
    QDir().mkpath(folder + QStringLiteral("/pages"));
    for (int page = 0; page < Pages; ++page) {
        QFile f(folder + QStringLiteral("/pages/p%1.html").arg(page));
        if (!f.open(QIODevice::WriteOnly) || f.write(pageHtml(p, page)) < 0) {
            return false;
        }
    }
    return true;
}

double plainLoad(const QList<std::pair<QString, QString>> &texts, const QString &file)
{
    // A table left by the previous run would make CREATE fail and the rows pile up, so each run
    // starts without a file.
    QFile::remove(file);
    const QString name = QStringLiteral("plain");
    double seconds = -1;
    {
        // The block ends the life of db before removeDatabase below, which needs every handle and
        // query on the connection gone.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (db.open()) {
            seconds = bench::secondsOf([&] {
                QSqlQuery q(db);
                q.exec(QStringLiteral("CREATE VIRTUAL TABLE content USING fts5(caption, body)"));
                db.transaction();
                q.prepare(QStringLiteral("INSERT INTO content(caption, body) VALUES(?, ?)"));
                for (const auto &[caption, body] : texts) {
                    q.addBindValue(caption);
                    q.addBindValue(body);
                    q.exec();
                }
                db.commit();
            });
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return seconds;
}

// Returns the seconds for building the index from nothing, or -1 if opening, updating or the page
// count failed. The timed part includes the destruction of SearchIndex, so whatever it does on
// closing counts too.
double ourIndex(const SyntheticPages &p, const QString &folder, const QString &file)
{
    for (const QString &suffix : { QString(), QStringLiteral("-wal"), QStringLiteral("-shm") }) {
        QFile::remove(file + suffix);
    }
    bool ok = false;
    const double seconds = bench::secondsOf([&] {
        SearchIndex index(file, folder, folder + QStringLiteral("/bookconfig.ful"));
        ok = index.open();
        const SearchIndex::UpdateResult result = index.update(p.tree);
        ok = ok && result.ok && result.indexed == Pages;
    });
    return ok ? seconds : -1;
}

// Ours and the plain load take turns, so a slow spell of the machine tends to hit both. One failed
// run ends the mode, since its -1 would spoil the median.
int runIndex(const SyntheticPages &p, const QString &folder, const QString &work)
{
    // The same text the index reads, extracted beforehand for the plain load.
    QList<std::pair<QString, QString>> texts;
    for (int page = 0; page < Pages; ++page) {
        texts.append({ p.tree[page].captions.first(), extractPageText(pageHtml(p, page)).text });
    }
    std::vector<double> ours;
    std::vector<double> plain;
    for (int run = 0; run < 3; ++run) {
        const double o = ourIndex(p, folder, work + QStringLiteral("/index.sqlite"));
        const double b = plainLoad(texts, work + QStringLiteral("/plain.sqlite"));
        if (o < 0 || b < 0) {
            std::fprintf(stderr, "search-index: a run failed\n");
            return 1;
        }
        ours.push_back(o);
        plain.push_back(b);
    }
    bench::printTimes("index", ours);
    bench::printTimes("plain FTS5", plain);
    std::printf("(the index reads %d pages from disk and extracts their text on threads beside the one that\n"
                " stores them, and stems every word; the plain load takes the text already extracted)\n",
                Pages);
    bench::printResult("search-index", "ratio", bench::median(ours) / bench::median(plain), 1.5);
    return 0;
}

// The index is built first, untimed, and its object is gone when ourIndex returns; the searches go
// through a second SearchIndex on the same file.
int runQuery(const SyntheticPages &p, const QString &folder, const QString &work)
{
    const QString file = work + QStringLiteral("/index.sqlite");
    if (ourIndex(p, folder, file) < 0) {
        std::fprintf(stderr, "search-query: indexing failed\n");
        return 1;
    }
    // Words on 1-10 % of the pages, asked for in another form of their stem.
    std::vector<int> candidates;
    for (int w = 0; w < int(p.words.size()); ++w) {
        const int pages = p.pagesWith[std::size_t(w)];
        if (pages >= Pages / 100 && pages <= Pages / 10) {
            candidates.push_back(w);
        }
    }
    std::mt19937_64 rng(42);
    const auto pick = [&] { return candidates[rng() % candidates.size()]; };
    // Draws among all four forms, the word itself included. Only the picked word was checked
    // against the page band; the form returned may be rarer or more common.
    const auto otherForm = [&](int w) {
        const auto &forms = p.formsOfStem[std::size_t(p.words[std::size_t(w)].stem)];
        return p.words[std::size_t(forms[rng() % forms.size()])].text;
    };
    QStringList queries;
    for (int i = 0; i < 200; ++i) {
        switch (i % 4) {
        case 0:
        case 1:
            queries.append(otherForm(pick()));
            break;
        case 2: {
            // Two words as they stand next to each other on some page.
            const auto &text = p.text[rng() % p.text.size()];
            // k stays at most text.size() - 2, so that k + 1 is a word too: with 1,000 words it
            // runs up to 998 and wraps to 0. It moves on from a random place until the first word
            // of the pair is within the band; the second isn't tested.
            std::size_t k = rng() % (text.size() - 1);
            for (std::size_t tries = 0; tries < text.size(); ++tries, k = (k + 1) % (text.size() - 1)) {
                const int a = p.pagesWith[std::size_t(text[k])];
                if (a >= Pages / 100 && a <= Pages / 10) {
                    break;
                }
            }
            queries.append(QLatin1Char('"') + p.words[std::size_t(text[k])].text + QLatin1Char(' ')
                           + p.words[std::size_t(text[k + 1])].text + QLatin1Char('"'));
            break;
        }
        default: {
            // Cuts two letters whatever the ending: a word in -нтами keeps -нта, one in -нты keeps
            // only the -н. The shortest word has 7 letters, so at least 5 remain.
            const QString word = p.words[std::size_t(pick())].text;
            queries.append(word.left(word.size() - 2) + QLatin1Char('*'));
            break;
        }
        }
    }

    SearchIndex index(file, folder, folder + QStringLiteral("/bookconfig.ful"));
    if (!index.openForSearch()) {
        std::fprintf(stderr, "search-query: %s\n", qPrintable(index.lastError()));
        return 1;
    }
    for (int i = 0; i < 10; ++i) {
        index.search(SearchQuery::parse(queries[i])); // warm the page cache
    }
    std::vector<double> times;
    std::size_t hits = 0;
    for (const QString &q : std::as_const(queries)) {
        QList<SearchHit> found;
        // Parsing is part of the time; counting the hits is not.
        times.push_back(bench::secondsOf([&] { found = index.search(SearchQuery::parse(q), 50); }));
        hits += std::size_t(found.size());
    }
    std::sort(times.begin(), times.end());
    // Needs the sorted times. For 200 queries the index is 190 - 1 = 189, so ten times come after
    // it.
    const double p95 = times[std::size_t(double(times.size()) * 0.95) - 1];
    bench::printTimes("query", times);
    std::printf("p95 %.3f ms over %zu queries, %.1f results each on average\n", p95 * 1e3, times.size(),
                double(hits) / double(times.size()));
    bench::printResult("search-query", "ratio", p95 / 0.050, 1.0);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode != u"index" && mode != u"query") {
        std::fprintf(stderr, "usage: zorvo_bench_search index|query\n");
        return 2;
    }
    // Holds the book and the databases, and deletes them when main returns.
    QTemporaryDir work;
    const QString folder = work.filePath(QStringLiteral("book"));
    const SyntheticPages pages = makePages();
    if (!writePages(pages, folder)) {
        std::fprintf(stderr, "search: the pages could not be written\n");
        return 1;
    }
    return mode == u"index" ? runIndex(pages, folder, work.path()) : runQuery(pages, folder, work.path());
}
