#pragma once

#include <QDialog>

class QCheckBox;
class QColorDialog;
class QLineEdit;
class QPushButton;

namespace zorvo {

struct BookSettings;
class ButtonEdit;

// The fine-tuning window: the book's name, the top panel's buttons and
// their hints, the hints of the panel-hiding buttons, the navigation
// buttons' colour and hint, and the splash. "Ok" writes every field into
// the settings and tells settingsChanged(); the window keeps its place.
class TuningDialog : public QDialog {
    Q_OBJECT

public:
    explicit TuningDialog(BookSettings &settings, QWidget *parent = nullptr);

    QColorDialog *colorDialog();

signals:
    void settingsChanged();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setupControls();
    void readSettings();
    void writeSettings();
    void chooseColor();

    BookSettings &m_settings;
    std::int32_t m_navColor = 0;

    QLineEdit *m_bookName = nullptr;
    QCheckBox *m_closeCheck = nullptr;
    QLineEdit *m_closeEdit = nullptr;
    QCheckBox *m_minCheck = nullptr;
    QLineEdit *m_minEdit = nullptr;
    QCheckBox *m_helpCheck = nullptr;
    QLineEdit *m_helpEdit = nullptr;
    QCheckBox *m_testCheck = nullptr;
    QLineEdit *m_testEdit = nullptr;
    QCheckBox *m_topCheck = nullptr;
    QLineEdit *m_topOpenHint = nullptr;
    QLineEdit *m_topCloseHint = nullptr;
    QCheckBox *m_leftCheck = nullptr;
    QLineEdit *m_treeOpenHint = nullptr;
    QLineEdit *m_treeCloseHint = nullptr;
    ButtonEdit *m_navigationColour = nullptr;
    QLineEdit *m_navigationHint = nullptr;
    QCheckBox *m_splashCheck = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QColorDialog *m_colorDialog = nullptr;
};

} // namespace zorvo
