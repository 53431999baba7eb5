#pragma once
// Catches what the program hands to the desktop (help pages, web pages), so
// that no viewer starts while tests run.

#include <QDesktopServices>
#include <QObject>
#include <QUrl>

#include <vector>

namespace korvi::test {

class OpenedUrls : public QObject {
    Q_OBJECT
public:
    OpenedUrls() {
        for (const char* scheme : kSchemes) QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~OpenedUrls() override {
        for (const char* scheme : kSchemes) QDesktopServices::unsetUrlHandler(scheme);
    }
    Q_INVOKABLE void open(const QUrl& url) { urls.push_back(url); }
    std::vector<QUrl> urls;

private:
    static constexpr const char* kSchemes[] = {"file", "http", "https", "ftp", "mailto"};
};

}  // namespace korvi::test
