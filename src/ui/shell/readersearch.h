#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

class QTimer;
class QWidget;

namespace zorvo {

namespace search {
class BookSearch;
struct SearchHit;
} // namespace search

struct AppState;
class BookTree;
class MainWindow;
class SearchField;
class SearchResults;

// The reader's search: the field in the top panel, its results in place of
// the tree (and the "/" filter over the tree's captions), and the marks of
// the found words on the page a result opens.
class ReaderSearch : public QObject {
    Q_OBJECT

public:
    ReaderSearch(AppState &state, MainWindow &form, BookTree &tree, QObject *parent = nullptr);
    ~ReaderSearch() override;

    SearchField *searchField() const { return m_field; }
    SearchResults *results() const { return m_results; }
    search::BookSearch *bookSearch() const { return m_search.get(); }
    // Ctrl+Shift+F: the field takes the keyboard, the top panel shown first.
    void focusSearch();
    // A page arrived in the browser pane: the marks go on it when it is the
    // page of the result just chosen.
    void pageShown(const QString &page);

signals:
    // A result was opened: where the reader is has changed.
    void resultOpened();

private:
    void setupField();
    void setupIndex();
    void orderKeyboard();
    void placeField();
    void placeResults();
    void textEdited(const QString &text);
    void runSearch();
    void showHits(const QList<search::SearchHit> &hits);
    void showFilter(const QString &text);
    void chosen(const QVariant &target);
    void closeResults();
    // The results shown over the tree, or the tree back.
    void coverTree(bool covered);
    void applyHighlight();
    void refreshIndex();
    bool eventFilter(QObject *watched, QEvent *event) override;

    AppState &m_state;
    MainWindow &m_form;
    BookTree &m_tree;
    std::unique_ptr<search::BookSearch> m_search;
    SearchField *m_field = nullptr;
    SearchResults *m_results = nullptr;
    QTimer *m_typing = nullptr;
    int m_request = 0;
    QPointer<QWidget> m_treeStop; // the tree's stop in the Tab ring
    Qt::FocusPolicy m_treeFocusPolicy = Qt::StrongFocus;
    // A result being opened: its page, the query, the words once known.
    QString m_highlightPage;
    QString m_highlightQuery;
    QStringList m_highlightWords;
    bool m_wordsKnown = false;
    bool m_pageReady = false;
    int m_wordsRequest = -1;
};

} // namespace zorvo
