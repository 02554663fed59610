#pragma once

#include "readerstate.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

class QSettings;
class QTimer;
class QWidget;

namespace zorvo {

namespace search {
class BookSearch;
struct SearchHit;
} // namespace search

struct AppState;
class BookTree;
class FindBar;
class SearchField;
class SearchResults;
class MainWindow;
class TreeWidthHandle;

// Finding and returning in the reader: the search field with its results
// in place of the tree (and the "/" filter over the tree), find in the page,
// zoom, printing, the tree's width, and the place the reader returns to.
// It works through the main window's and the tree's public operations.
class ReaderTools : public QObject {
    Q_OBJECT

public:
    ReaderTools(AppState &state, MainWindow &form, BookTree &tree, QObject *parent = nullptr);
    ~ReaderTools() override;

    // After the first show: returns to the item, lists, zoom and width the
    // reader left the book with (reading mode only).
    void resume();
    // Remembers where the reader is (reading mode only).
    void remember();

    SearchField *searchField() const { return m_field; }
    SearchResults *results() const { return m_results; }
    FindBar *findBar() const { return m_findBar; }
    search::BookSearch *bookSearch() const { return m_search.get(); }
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    void setTreeWidth(int width);
    int treeWidth() const;
    void focusSearch();
    void print();

private:
    void setupShortcuts();
    void orderKeyboard();
    void placeField();
    void placeResults();
    void placeFindBar();
    void textEdited(const QString &text);
    void runSearch();
    void showHits(const QList<search::SearchHit> &hits);
    void showFilter(const QString &text);
    void chosen(const QVariant &target);
    void closeResults();
    // The results shown over the tree, or the tree back.
    void coverTree(bool covered);
    void pageShown(const QString &page);
    void applyHighlight();
    void refreshIndex();
    void returnToItem();
    bool eventFilter(QObject *watched, QEvent *event) override;

    AppState &m_state;
    MainWindow &m_form;
    BookTree &m_tree;
    QString m_bookFile;
    std::unique_ptr<search::BookSearch> m_search;
    SearchField *m_field = nullptr;
    SearchResults *m_results = nullptr;
    FindBar *m_findBar = nullptr;
    TreeWidthHandle *m_handle = nullptr;
    QTimer *m_typing = nullptr;
    int m_request = 0;
    QPointer<QWidget> m_treeStop; // the tree's stop in the Tab ring
    Qt::FocusPolicy m_treeFocusPolicy = Qt::StrongFocus;
    double m_zoom = 1.0;
    bool m_resumed = false;
    int m_resumeItem = -1; // the remembered item, until its page has arrived
    bool m_resumeOpen = false;
    bool m_resumeAtNextPage = false;
    // A result being opened: its page, the query, the words once known.
    QString m_highlightPage;
    QString m_highlightQuery;
    QStringList m_highlightWords;
    bool m_wordsKnown = false;
    bool m_pageReady = false;
    int m_wordsRequest = -1;
};

} // namespace zorvo
