#include "TForm10.h"

#include <QApplication>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>

#include <algorithm>
#include <utility>

namespace {

// While the form is built, the application font is the form's most common
// font (13 px bold). Line edits lay their text out as soon as they exist and
// again on every font change; the form file cannot hold pixel sizes, so
// without this each field would load two interim fonts before its own.
class TDesignFontWhileBuilding {
public:
    TDesignFontWhileBuilding() : FSaved(QApplication::font())
    {
        QFont design(QStringLiteral("MS Sans Serif"));
        design.setPixelSize(13);
        design.setBold(true);
        QApplication::setFont(design);
    }
    ~TDesignFontWhileBuilding() { QApplication::setFont(FSaved); }
    TDesignFontWhileBuilding(const TDesignFontWhileBuilding&) = delete;
    TDesignFontWhileBuilding& operator=(const TDesignFontWhileBuilding&) = delete;

private:
    const QFont FSaved;
};

// The decimal separator: the locale's when it is one character, else the full stop.
QString UsableSeparator(const QString& localeSeparator)
{
    return localeSeparator.size() == 1 ? localeSeparator : QStringLiteral(".");
}

} // namespace

TForm10::TForm10(QWidget* parent)
    : QWidget(parent), FSeparatorSource([] { return QLocale().decimalPoint(); })
{
    // The form names the classic Windows dialog font; Liberation Sans has close metrics.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    {
        const TDesignFontWhileBuilding designFont;
        setupUi(this);
        ApplyStoredFonts();
    }
    LoadSharpPictures();

    // A fixed dialog frame: title bar with the system menu and close button only.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(size());
    move(204, 106);  // placed where designed (uic keeps only the size of a top-level form)

    RadioGroup1Items->setId(RadioGroup1Item0, 0);  // "C in pF"
    RadioGroup1Items->setId(RadioGroup1Item1, 1);  // "L in µH"

    ShowResult(Label5, Label5->text());
    ShowResult(Label10, Label10->text());
    ReadDecimalSeparator();
    BindEvents();
    RadioButton1->setFocus();  // the first control of the keyboard cycle
}

// The form stores font heights in pixels ("pixelHeight") and which labels
// size themselves to their text ("autoSize"); Designer fonts only know points.
// A one-line label of fixed size whose text is wider in the substituted font
// than in the original grows to the right rather than clip it.
void TForm10::ApplyStoredFonts()
{
    QList<QWidget*> widgets = findChildren<QWidget*>();
    widgets.append(this);  // last: its fields would otherwise lay out once more in its font
    for (QWidget* widget : std::as_const(widgets)) {
        const QVariant height = widget->property("pixelHeight");
        if (height.isValid()) {
            QFont font = widget->font();
            font.setPixelSize(height.toInt());
            widget->setFont(font);
        }
    }
    for (QWidget* widget : std::as_const(widgets)) {
        if (widget->property("autoSize").toBool()) {
            widget->resize(widget->sizeHint());
        } else if (auto* label = qobject_cast<QLabel*>(widget); label && !label->wordWrap()) {
            label->resize(std::max(label->width(), label->sizeHint().width()), label->height());
        }
    }
}

// The form stores the pictures at their 145 x 85 design size; on a high-density
// screen they are drawn from the 2x versions at the screen's resolution.
void TForm10::LoadSharpPictures()
{
    const qreal ratio = devicePixelRatio();
    if (ratio <= 1) return;  // the stored ones are the right ones
    const std::pair<QLabel*, QString> pictures[] = {{Image1, QStringLiteral(":/circuits/parallel@2x.png")},
                                                    {Image2, QStringLiteral(":/circuits/series@2x.png")}};
    for (const auto& [label, path] : pictures) {
        const QPixmap source(path);
        QPixmap picture = source.scaled(label->size() * ratio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        picture.setDevicePixelRatio(ratio);
        label->setPixmap(picture);
    }
}

// A result label tells a screen reader what it shows and its value: the stored
// description ("Spulengüte") and the text, as in "Spulengüte: 248".
void TForm10::ShowResult(QLabel* label, const QString& text)
{
    label->setText(text);
    label->setAccessibleName(label->accessibleDescription() + QStringLiteral(": ") + text);
}

// OnActivate of the window is handled in event().
void TForm10::BindEvents()
{
    for (int i = 0; i < measure::fdCount; ++i) {
        TAEdit* const edit = Field(measure::TField(i));
        connect(edit, &TAEdit::Exit, this, &TForm10::AEditExit);
        connect(edit, &TAEdit::KeyPress, this, &TForm10::AEditKeyPress);
    }
    // A radio control's OnClick runs when a click (or an arrow key) checks it;
    // the button that was checked before is unchecked first without a handler.
    connect(RadioButton1, &QAbstractButton::toggled, this, [this](bool checked) {
        if (checked) RadioButton1Click(RadioButton1);
    });
    connect(RadioButton2, &QAbstractButton::toggled, this, [this](bool checked) {
        if (checked) RadioButton2Click(RadioButton2);
    });
    connect(RadioGroup1Items, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked) RadioGroup1Click(RadioGroup1);
    });
    qApp->installEventFilter(this);  // dropped clicks and the arrow keys of radio controls
}

void TForm10::SetSeparatorSource(TSeparatorSource source)
{
    FSeparatorSource = std::move(source);
    ReadDecimalSeparator();
}

void TForm10::ReadDecimalSeparator()
{
    FDecimalSeparator = UsableSeparator(FSeparatorSource());
}

TAEdit* TForm10::Field(measure::TField field) const
{
    TAEdit* const fields[] = {AEdit1, AEdit2, AEdit3, AEdit4, AEdit5, AEdit6};
    return fields[field];
}

bool TForm10::event(QEvent* event)
{
    // OnActivate: the first activation computes the start-up values, before the
    // first control gets the focus. Later activations (a box closed, back from
    // another application, restored) do nothing. A window started minimised is
    // first activated when it is restored.
    const bool activation = event->type() == QEvent::WindowActivate
                            || (event->type() == QEvent::WindowStateChange && isActiveWindow());
    if (activation && !FActivated && !isMinimized()) {
        FActivated = true;
        AEditExit(this);
    }
    return QWidget::event(event);
}

void TForm10::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LocaleChange) ReadDecimalSeparator();
    QWidget::changeEvent(event);
}

bool TForm10::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // Qt moves the focus before the press is delivered. When that move ran a
        // failed check, the click is dropped: no check, no handler, nothing left pressed.
        if (watched->isWidgetType()) {
            const QPointer<QWidget> refused = std::exchange(FRefusedTarget, nullptr);
            FSwallowRelease = nullptr;
            if (refused && watched == refused) {
                FSwallowRelease = refused;
                return true;
            }
        }
        break;
    case QEvent::MouseButtonRelease:
        if (FSwallowRelease && watched == FSwallowRelease) {
            FSwallowRelease = nullptr;
            return true;
        }
        break;
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool radio = watched == RadioButton1 || watched == RadioButton2 || watched == RadioGroup1Item0
                           || watched == RadioGroup1Item1;
        if (!radio || key->modifiers() != Qt::NoModifier) break;
        if (key->key() == Qt::Key_Left || key->key() == Qt::Key_Up)
            return MoveAmongSiblings(static_cast<QWidget*>(watched), false);
        if (key->key() == Qt::Key_Right || key->key() == Qt::Key_Down)
            return MoveAmongSiblings(static_cast<QWidget*>(watched), true);
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
