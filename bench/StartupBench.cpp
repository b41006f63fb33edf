// Starts like the program (same set-up, same window, same first recalculation)
// and exits as soon as the window has been painted with the computed values.
#include "Application.h"
#include "TForm10.h"

#include <QApplication>
#include <QLabel>

namespace {

// Quits after the first paint of the coil-Q label that shows a computed value.
class TQuitWhenPainted : public QObject {
public:
    explicit TQuitWhenPainted(QLabel* label) : FLabel(label) { label->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == FLabel && event->type() == QEvent::Paint && FLabel->text() != QLatin1String("126"))
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        return false;
    }

private:
    QLabel* FLabel;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    SetUpApplication();
    TForm10 form;
    TQuitWhenPainted quit(form.findChild<QLabel*>(QStringLiteral("Label10")));
    form.show();
    form.activateWindow();
    return QApplication::exec();
}
