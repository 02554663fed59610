#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

#include <functional>

class QLabel;
class QListWidget;
class QMenu;
class QScrollArea;

namespace zorvo {

struct Book;
class DefaultPictures;
enum class LookId : int;

// Where a look element's picture goes: the main window (every element but
// the splash) and the splash window.
class LookTarget {
public:
    virtual ~LookTarget() = default;
    virtual void setLookPicture(LookId element, const QImage &picture) = 0;
    virtual void positionControlsExecute() = 0;
};

// How applyLookElement puts an element's picture on: also in the
// configuration window's preview, or on its control alone.
enum class LookApply { WithPreview, ControlOnly };

// The look configuration window and the operations that put each look
// element's picture on its control.
class LookWindow : public QWidget {
    Q_OBJECT

public:
    LookWindow(Book &book, const DefaultPictures &defaults, QWidget *parent = nullptr);

    void setMainTarget(LookTarget *target) { m_main = target; }
    void setSplashTarget(LookTarget *target) { m_splash = target; }
    // Opens the book picture store's chooser on a picture index with a mode;
    // returns the chosen index, or the element's index as it then stands when
    // nothing changed (a deletion in the store may have lowered it).
    void setPictureChooser(std::function<int(int current, const QString &mode)> chooser)
    {
        m_chooser = std::move(chooser);
    }

    // The element's picture as its assignment names it (null for none).
    QImage lookPicture(LookId element) const;

    void applyLookElement(LookId element, LookApply mode);
    void applyLookElementAndLayout(LookId element);
    void applyAllLookElements();
    void fillLookElementList();

    QLabel *previewImage() const { return m_preview; }
    QListWidget *imageListBox() const { return m_list; }

signals:
    // The author gave an element another picture.
    void lookChanged();

private:
    void setupControls();
    void setupMenu();
    void clearPreview();
    void assignSelected(int pictureIndex);
    void choosePicture();

    Book &m_book;
    const DefaultPictures &m_defaults;
    LookTarget *m_main = nullptr;
    LookTarget *m_splash = nullptr;
    std::function<int(int, const QString &)> m_chooser;

    QListWidget *m_list = nullptr;
    QScrollArea *m_previewBox = nullptr;
    QLabel *m_preview = nullptr;
    QImage m_tempImage;
    QMenu *m_menu = nullptr;
};

} // namespace zorvo
