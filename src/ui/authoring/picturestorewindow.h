#pragma once

#include <QDialog>
#include <QImage>

#include <optional>

class QFileDialog;
class QGroupBox;
class QLabel;
class QListView;
class QPushButton;

namespace zorvo {

struct Book;
struct TestPackage;
class PictureStore;
class PictureView;
class PictureThumbnails;
class ItemDialog;
class QuestionWindow;

// A window over one of the two picture stores: the pictures as thumbnails
// in a list, the selected one large, "Load" (BMP or JPEG), "Save" (as BMP)
// and "Delete" (refused while anything uses the picture), and "OK" and
// "Cancel" for a caller that opened it to choose a picture. The list is the
// store itself: a picture's number is its place in it. Thumbnails are small
// scaled copies made when their row is first shown; the large view shows the
// store's picture, which the store decodes within its budget.
class PictureStoreWindow : public QDialog {
    Q_OBJECT

public:
    ~PictureStoreWindow() override;

    PictureStore &store() const { return m_store; }
    int selectedIndex() const { return m_selected; }
    // The picture the window was opened on, followed through deletions: a
    // deletion below it lowers it, so "OK" compares with the right picture.
    int openingIndex() const { return m_opening; }

    // As a click on the thumbnail: -1 clears the large view.
    void selectPicture(int index);
    // Adds the picture in the file; an "Information" or "Error" box and
    // nothing added when it is not a BMP or JPEG picture or cannot be read.
    bool loadPictureFile(const QString &path);
    // Writes the selected picture as a BMP file.
    bool saveSelectedPicture(const QString &path);
    // Deletes the selected picture, unless something uses it.
    void deleteSelected();
    // The store was filled or emptied other than through this window.
    void storeReset();

    QListView *imageList() const { return m_list; }
    PictureView *selectedImage() const { return m_selectedImage; }
    QLabel *sizeLabel() const { return m_sizeLabel; }
    QFileDialog *openDialog();
    QFileDialog *saveDialog();
    QGroupBox *selectedGroup() const { return m_selectedGroup; }

signals:
    // A picture was added or deleted (and the references renumbered).
    void picturesChanged();

protected:
    // The positions of "Load", "Save" and "Delete" differ between the stores.
    struct ButtonPlaces {
        QRect load, save, remove;
    };
    PictureStoreWindow(PictureStore &store, const QString &bookDir, const ButtonPlaces &buttons, QWidget *parent);

    // Opens modally on a picture; returns whether "OK" closed it.
    bool openOn(int index, bool clearSizeLabel);

    // How many places use picture d, and their renumbering once it is gone.
    virtual int linkCount(int d) const = 0;
    virtual void renumberAfterDelete(int d) = 0;

    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void setupControls(const ButtonPlaces &buttons);
    void chooseFileToLoad();
    void chooseFileToSave();

    PictureStore &m_store;
    int m_selected = -1;
    int m_opening = -1;

    QGroupBox *m_listGroup = nullptr;
    QGroupBox *m_selectedGroup = nullptr;
    QListView *m_list = nullptr;
    PictureThumbnails *m_thumbnails = nullptr;
    PictureView *m_selectedImage = nullptr;
    QLabel *m_sizeLabel = nullptr;
    QPushButton *m_load = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QLabel *m_defaultImage = nullptr;
    QString m_openFolder;
    QString m_saveFolder;
    QFileDialog *m_openDialog = nullptr;
    QFileDialog *m_saveDialog = nullptr;
};

// The book picture store: the state pictures of tree items and the pictures
// of look elements name its pictures, and so do the item dialog's working
// pictures while it is open.
class BookPictureStoreWindow : public PictureStoreWindow {
    Q_OBJECT

public:
    BookPictureStoreWindow(Book &book, const QString &bookDir, QWidget *parent = nullptr);

    // The item dialog whose working pictures count (while it adds an item)
    // and are renumbered (always).
    void setItemDialog(ItemDialog *dialog) { m_itemDialog = dialog; }

    // Opens modally for choosing, on a picture index, for a caller: "punktadd"
    // (the item dialog) or "imadd" (the look configuration). Gives the picture
    // chosen with "OK" when it is another one than the window was opened on.
    std::optional<int> openBookPictureStore(int index, const QString &mode);
    QString mode() const { return m_mode; }

protected:
    int linkCount(int d) const override;
    void renumberAfterDelete(int d) override;

private:
    Book &m_book;
    ItemDialog *m_itemDialog = nullptr;
    QString m_mode;
};

// The test picture store: picture components of the test package name its
// pictures by number, "-1" being the store's default picture.
class TestPictureStoreWindow : public PictureStoreWindow {
    Q_OBJECT

public:
    TestPictureStoreWindow(TestPackage &tests, const QString &bookDir, QWidget *parent = nullptr);

    // The question window, whose picture components count as well.
    void setQuestionWindow(QuestionWindow *form) { m_questionWindow = form; }

    // Opens modally for choosing, from the inspector's picture row: gives
    // the picture chosen with "OK", or after "Cancel" the one it was opened on.
    int openTestPictureStore(int index);

    // The picture a component shows for "-1", and the analysis's ticks.
    QImage defaultImage() const;
    QLabel *blueImage() const { return m_blue; }
    QLabel *greenImage() const { return m_green; }
    QLabel *redImage() const { return m_red; }

protected:
    int linkCount(int d) const override;
    void renumberAfterDelete(int d) override;

private:
    TestPackage &m_tests;
    QuestionWindow *m_questionWindow = nullptr;
    QLabel *m_blue = nullptr;
    QLabel *m_green = nullptr;
    QLabel *m_red = nullptr;
};

} // namespace zorvo
