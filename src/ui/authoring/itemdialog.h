#pragma once

#include "book/bookrecords.h"

#include <QDialog>
#include <QImage>
#include <QList>

#include <array>
#include <functional>
#include <optional>

class QColorDialog;
class QComboBox;
class QFileDialog;
class QGroupBox;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace zorvo {

struct Book;
struct Session;
struct TestPackage;
class PictureView;
class ButtonEdit;
class FontColourDialog;

// The modes of the item dialog, the Tag of its "Ok" button.
enum ItemDialogMode { AddAfterMode = 1, AddSubItemMode = 2, EditItemMode = 3 };

// The three state pictures as the dialog's picture list names them.
enum WorkingPicture { OpenedPicture = 0, ClosedPicture = 1, LeafPicture = 2 };

// The item properties dialog: the caption, page, test link, colours, fonts,
// cursor and state pictures of a new or edited tree item. It is not modal:
// the tree stays usable while it is open, and each command that shows it
// sets the record it applies to (Tag) and the mode. On "Ok" it hands its
// staging record on through itemAccepted().
class ItemDialog : public QDialog {
    Q_OBJECT

public:
    // The picture store's chooser: opened on a picture with the caller's
    // name, it gives the picture chosen with "OK" when that is another one.
    using PictureChooser = std::function<std::optional<int>(int current, const QString &mode)>;

    // It edits the book's records, lists the package's tests and shows the
    // tree's default state pictures (treeImages, by state number).
    ItemDialog(Book &book, const TestPackage &tests, const Session &session, QList<QImage> treeImages,
               QWidget *parent = nullptr);
    ~ItemDialog() override;

    void setPictureChooser(PictureChooser chooser) { m_chooser = std::move(chooser); }

    // Shows the dialog for record tag in a mode; a record that does not
    // exist shows nothing.
    void showFor(int tag, int mode);

    int target() const { return m_tag; }
    int mode() const { return m_mode; }
    // Adding an item or a sub-item (not editing one).
    bool adding() const { return m_mode == AddAfterMode || m_mode == AddSubItemMode; }
    const TreeItem &staging() const { return m_staging; }
    // The working pictures, open, closed and leaf: the picture store counts
    // and renumbers them as references of their own.
    std::array<std::int32_t, 3> &workingPictures() { return m_working; }
    int selectedState() const;
    void setSelectedState(int state);

    // The tree deleted record a: open on it, the dialog has nothing left to
    // apply to and closes as "Cancel" closes it.
    void recordDeleted(int a);
    // The tree moved record `from` into slot `to`: the dialog follows it.
    void recordRenumbered(int from, int to);

    // Refreshes the preview of the selected state's picture.
    void refreshPreview();
    // The page field for a chosen file, and the next folder the browser opens in.
    void choosePageFile(const QString &file);

    QFileDialog *openDialog();
    QColorDialog *colorDialog();
    FontColourDialog *fontDialog();
    QMenu *imagePopupMenu() const { return m_imageMenu; }

signals:
    // "Ok": the staging record for Add(staging, tag, mode).
    void itemAccepted(const TreeItem &staging, int tag, int mode);
    // A picture chosen while editing went straight into record tag.
    void recordChanged(int tag);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupControls();
    void setupPictureMenu();
    void setupTabOrder();
    void prepare();
    void fillTestList();
    void fillCursorList();
    void browsePage();
    void chooseColor(ButtonEdit *field, std::int32_t &value);
    void chooseFont(ButtonEdit *field, FontRecord &font);
    void setFontField(ButtonEdit *field, FontRecord &held, const FontRecord &font);
    void setWorkingPicture(std::int32_t picture);
    void choosePicture();
    void confirm();

    Book &m_book;
    const TestPackage &m_tests;
    const Session &m_session;
    QList<QImage> m_treeImages;
    PictureChooser m_chooser;

    int m_tag = 0;
    int m_mode = EditItemMode;
    TreeItem m_staging {};
    std::array<std::int32_t, 3> m_working { DefaultPicture, DefaultPicture, DefaultPicture };
    FontRecord m_normalFont {};
    FontRecord m_hoverFont {};
    std::int32_t m_normalColor = 0;
    std::int32_t m_selectedColor = 0;

    QPlainTextEdit *m_textMemo = nullptr;
    ButtonEdit *m_urlEdit = nullptr;
    QComboBox *m_testCombo = nullptr;
    ButtonEdit *m_normalColourField = nullptr;
    ButtonEdit *m_normalFontField = nullptr;
    ButtonEdit *m_selectedColourField = nullptr;
    ButtonEdit *m_hoverFontField = nullptr;
    QComboBox *m_cursorEdit = nullptr;
    QComboBox *m_pictureList = nullptr;
    PictureView *m_preview = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QMenu *m_imageMenu = nullptr;
    QString m_openFolder; // where page browsing starts
    QFileDialog *m_openDialog = nullptr;
    QColorDialog *m_colorDialog = nullptr;
    FontColourDialog *m_fontDialog = nullptr;
};

} // namespace zorvo
