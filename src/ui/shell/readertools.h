#pragma once

#include "readerstate.h"

#include <QObject>

#include <memory>

namespace zorvo {

namespace search {
class BookSearch;
} // namespace search

struct AppState;
class BookTree;
class FindBar;
class MainWindow;
class ReaderSearch;
class SearchField;
class SearchResults;
class TreeWidthHandle;

// Finding and returning in the reader: the search (ReaderSearch), find in
// the page, zoom, printing, the tree's width, and the place the reader
// returns to. It works through the main window's and the tree's public
// operations.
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

    ReaderSearch &readerSearch() const { return *m_search; }
    SearchField *searchField() const;
    SearchResults *results() const;
    search::BookSearch *bookSearch() const;
    FindBar *findBar() const { return m_findBar; }
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    void setTreeWidth(int width);
    int treeWidth() const;
    void focusSearch();
    void print();

private:
    void setupShortcuts();
    void placeFindBar();
    void placeHandle();
    void pageShown(const QString &page);
    void returnToItem();
    bool eventFilter(QObject *watched, QEvent *event) override;

    AppState &m_state;
    MainWindow &m_form;
    BookTree &m_tree;
    QString m_bookFile;
    std::unique_ptr<ReaderSearch> m_search;
    FindBar *m_findBar = nullptr;
    TreeWidthHandle *m_handle = nullptr;
    double m_zoom = 1.0;
    bool m_resumed = false;
    int m_resumeItem = -1; // the remembered item, until its page has arrived
    bool m_resumeOpen = false;
    bool m_resumeAtNextPage = false;
};

} // namespace zorvo
