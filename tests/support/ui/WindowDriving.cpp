#include "support/ui/WindowDriving.h"

#include <map>
#include <string>
#include <vector>

namespace korvi::test {

namespace {

struct Drivers {
    std::map<QTimer*, std::string> waiting;  // with the window each waits for
    std::vector<QTimer*> retired;            // deleted with their test, once no slot of theirs can still run
};

Drivers& TestDrivers() {
    static Drivers drivers;
    return drivers;
}

// A driver left waiting would work the same kind of window in whichever test
// shows one next, racing that test's own driver: it ends with its test.
class EndDriversWithTheirTest : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo&) override {
        Drivers ended = std::move(TestDrivers());
        TestDrivers() = {};
        for (QTimer* timer : ended.retired) delete timer;
        for (const auto& [timer, what] : ended.waiting) {
            delete timer;
            ADD_FAILURE() << "the test waited for a window " << what << " that was never shown";
        }
    }
};

[[maybe_unused]] const bool kDriversEndWithTheirTest = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new EndDriversWithTheirTest);
    return true;
}();

}  // namespace

QTimer* TestTimer(const std::string& what) {
    auto* timer = new QTimer;
    TestDrivers().waiting.emplace(timer, what);
    return timer;
}

void GiveUpTimer(QTimer* timer) {
    TestDrivers().waiting.erase(timer);
    TestDrivers().retired.push_back(timer);
}

void Shut(QWidget& window) {
    window.close();
    if (window.isVisible()) window.hide();
}

void LookNowAndOnTicks(QTimer* timer, std::function<void()> look) {
    QObject::connect(timer, &QTimer::timeout, look);
    timer->setInterval(kLookMs);
    QMetaObject::invokeMethod(
        timer,
        [timer, look] {
            timer->start();
            look();
        },
        Qt::QueuedConnection);
}

WindowWatch::WindowWatch(std::function<QWidget*()> find, std::function<void(QWidget&)> seen) {
    LookNowAndOnTicks(&timer_, [this, find = std::move(find), seen = std::move(seen)] {
        QPointer<QWidget> window = find();
        if (!window) return;
        timer_.stop();  // the event loop turns inside `seen` while the window is still up
        seen(*window);
        if (window && window->isVisible()) Shut(*window);
        timer_.start();
    });
}

void RetireTimer(QTimer* timer) {
    timer->stop();
    TestDrivers().waiting.erase(timer);
    TestDrivers().retired.push_back(timer);
}

QWidget* ModalNamed(const QString& name) {
    QWidget* modal = QApplication::activeModalWidget();
    return modal && modal->objectName() == name ? modal : nullptr;
}

void WhenModalNamed(const QString& name, std::function<void(QWidget&)> drive) {
    WhenFound<QWidget>(name.toStdString(), [name] { return ModalNamed(name); }, std::move(drive));
}

}  // namespace korvi::test
