#pragma once

#include "main.h"

#include <QString>

#include <memory>

namespace zorvo {

struct AppState;
class AuthoringPassword;
class TBookpwdForm;
class Tdefimage;
class Toutimageform;

// Start-up: fixes the mode, creates the windows in their order, sets the
// defaults, reads the book and asks for the passwords the mode requires.
// The windows it creates live as long as it does.
class Startup
{
public:
    struct Options
    {
        bool editMode = false;
        QString programDir; // with or without a trailing separator
        TMainForm::BrowserFactory browserFactory; // the web engine when empty
    };

    Startup(AppState &state, const AuthoringPassword &authoringPassword);
    ~Startup();

    // Runs every step up to the message loop. Returns false when start-up
    // stopped (a wrong password, a missing book): then no further window
    // exists and nothing was written.
    bool run(const Options &options);

    TBookpwdForm *passwordForm() const { return m_passwordForm.get(); }
    Toutimageform *lookForm() const { return m_lookForm.get(); }
    TMainForm *mainForm() const { return m_mainForm.get(); }

private:
    bool askAuthoringPassword();
    bool loadBookFile();
    bool askBookPassword();

    AppState &m_state;
    const AuthoringPassword &m_authoringPassword;
    std::unique_ptr<Tdefimage> m_defaultLook;
    std::unique_ptr<Toutimageform> m_lookForm;
    std::unique_ptr<TBookpwdForm> m_passwordForm;
    std::unique_ptr<TMainForm> m_mainForm;
};

} // namespace zorvo
