#pragma once
// Catches what the program hands to the desktop (help pages, web pages), so
// that no viewer starts while tests run; meanwhile the help takes the
// catcher for a viewer of pages, whatever the machine has.

#include <QDesktopServices>
#include <QObject>
#include <QUrl>

#include <functional>
#include <vector>

#include "foundation/ui/DesktopPages.h"

namespace korvi::test {

class OpenedUrls : public QObject {
    Q_OBJECT
public:
    OpenedUrls() : viewerCheck_(HtmlViewerPresent) {
        HtmlViewerPresent = [] { return true; };
        for (const char* scheme : kSchemes) QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~OpenedUrls() override {
        for (const char* scheme : kSchemes) QDesktopServices::unsetUrlHandler(scheme);
        HtmlViewerPresent = viewerCheck_;
    }
    Q_INVOKABLE void open(const QUrl& url) { urls.push_back(url); }
    std::vector<QUrl> urls;

private:
    std::function<bool()> viewerCheck_;
    static constexpr const char* kSchemes[] = {"file", "http", "https", "ftp", "mailto"};
};

}  // namespace korvi::test
