#pragma once

#include <QString>

class QPoint;
class QSize;
class QWidget;

namespace zorvo {

// The program's message boxes: a caption, an icon and one "OK" button.
void showErrorBox(const QString &text, QWidget *parent = nullptr);
void showInformationBox(const QString &text, QWidget *parent = nullptr);
// With a longer text that the box shows on request, one line a thing.
void showInformationBox(const QString &text, const QString &details, QWidget *parent = nullptr);

// "Сохранить изменения?" with "Да", "Нет" and "Отмена": keep the changes
// (save or store them), drop them, or stay where one was. Escape and the
// close box cancel.
enum class SaveChangesAnswer { Save, Discard, Cancel };
SaveChangesAnswer askSaveChanges(QWidget *parent = nullptr);
// The same three answers to another question: "Сохранить…", "Не сохранять"
// and "Отмена".
SaveChangesAnswer askSaveUnwritten(const QString &text, QWidget *parent = nullptr);

// The program's "About" box, shown from the tree menu and the organizer.
QString aboutText();
void showAboutBox(QWidget *parent = nullptr);

// Where a self-centring window goes: half the screen less half the window,
// each half rounded to the nearest integer with halves to even.
QPoint centredTopLeft(const QSize &screen, const QSize &window);
void centreOnScreen(QWidget *window);

} // namespace zorvo
