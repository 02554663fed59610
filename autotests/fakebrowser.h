#pragma once

#include "shell/contentbrowser.h"

#include <QStringList>
#include <QTimer>

// A light stand-in for the web engine: remembers what it was asked to show
// and reports each navigation as completed on the next turn of the loop.
class FakeBrowser : public zorvo::PagelessBrowser {
public:
    using PagelessBrowser::PagelessBrowser;

    QList<QUrl> visited;

protected:
    void navigate(const QUrl &url) override
    {
        visited.append(url);
        QTimer::singleShot(0, this, [this, url] { emit navigationComplete(pageTextFromUrl(url)); });
    }
};
