// Built into every test program that makes widgets. On the offscreen platform the program gets one
// screen of 1366 x 768 pixels, a small laptop's, and every dialog a test shows must lie on it
// whole: one centred before its layout sized it, or one a long line made wider than the screen,
// fails the test that opened it.

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QRect>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

const QRect kScreen(0, 0, 1366, 768);

// Before main, so before the application object reads the platform's name.
const bool kScreenChosen = [] {
    if (qgetenv("QT_QPA_PLATFORM") != "offscreen")
        return false;   // a real display keeps its own screens and is not checked
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" QV_FIXTURES_DIR "/screen/1366x768.json");
    return true;
}();

class DialogsOnScreen : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            // Checked once the show has placed it (the Show event comes before the placing).
            if (w->isWindow() && (qobject_cast<QDialog*>(w) || w->windowType() == Qt::Dialog))
                QTimer::singleShot(0, w, [w] {
                    if (w->isVisible())
                        check(w);
                });
        }
        return false;
    }

private:
    static void check(const QWidget* w)
    {
        static const bool screenOk = [] {
            const QScreen* screen = QGuiApplication::primaryScreen();
            const bool ok = screen && screen->geometry() == kScreen;
            if (!ok)
                ADD_FAILURE() << "the test screen is not 1366 x 768";
            return ok;
        }();
        if (!screenOk)
            return;
        const QRect frame = w->frameGeometry();
        if (!kScreen.contains(frame))
            ADD_FAILURE() << "dialog " << w->metaObject()->className() << " \"" << qPrintable(w->objectName())
                          << "\" titled \"" << qPrintable(w->windowTitle()) << "\" lies at (" << frame.x() << ", "
                          << frame.y() << ") size " << frame.width() << " x " << frame.height()
                          << ", not within the 1366 x 768 screen";
    }
};

// Runs while the application object is made; its widgets come later.
void watchDialogs()
{
    if (kScreenChosen)
        QCoreApplication::instance()->installEventFilter(new DialogsOnScreen(QCoreApplication::instance()));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(watchDialogs)
