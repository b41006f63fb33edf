// SPDX-License-Identifier: GPL-3.0-or-later
#include "TForm10.h"

#include "AccessibleViews.h"
#include "Application.h"
#include "DesignPalette.h"
#include "FixedWindow.h"
#include "SweepDrop.h"

#include <QAccessible>
#include <QApplication>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QWindow>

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
        QFont design{QLatin1String(kDesignFamily)};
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
    : QWidget(parent),
      FSeparatorSource([] { return QLocale().decimalPoint(); }),
      FFirstRecalculation(this, [this] { AEditExit(this); })
{
    InstallAccessibleViews();
    {
        const TDesignFontWhileBuilding designFont;
        setupUi(this);
        ApplyStoredFonts();
    }
    PinDesignPalette(this);
    LoadSharpPictures();

    // A fixed dialog frame: title bar with the system menu and close button only.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(size());
    move(204, 106);  // placed where designed (uic keeps only the size of a top-level form)
    SetUpFixedWindow(this);

    CircuitGroup->setId(RadioButton1, int(measure::TCircuit::ccParallel));
    CircuitGroup->setId(RadioButton2, int(measure::TCircuit::ccSeries));
    RadioGroup1Items->setId(RadioGroup1Item0, int(measure::TEntryMode::emCapacitance));  // "C in pF"
    RadioGroup1Items->setId(RadioGroup1Item1, int(measure::TEntryMode::emInductance));   // "L in µH"

    ShowPictureOf(Circuit());
    ShowResult(Label5, Label5->text());
    ShowResult(Label10, Label10->text());
    ReadDecimalSeparator();
    BindEvents();
    AcceptSweepDrops(this);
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
// description ("Spulengüte") and the text, as in "Spulengüte: 248". A new
// value is announced as a changed text and a changed name, which is what a
// screen reader reads out for a label.
void TForm10::ShowResult(QLabel* label, const QString& text)
{
    const QString old = label->text();
    label->setText(text);
    label->setAccessibleName(label->accessibleDescription() + QStringLiteral(": ") + text);
    if (text == old) return;
    QAccessibleTextUpdateEvent changed(label, 0, old, text);
    QAccessible::updateAccessibility(&changed);
}

// The first recalculation, OnActivate of the window, is FFirstRecalculation's.
void TForm10::BindEvents()
{
    for (int i = 0; i < measure::fdCount; ++i) {
        TAEdit* const edit = Field(measure::TField(i));
        connect(edit, &TAEdit::Exit, this, [this](TAEdit* sender, Qt::FocusReason reason) {
            FExitReason = reason;
            AEditExit(sender);
        });
        edit->SetOnKeyPress([this](TAEdit* sender, char32_t& key) { AEditKeyPress(sender, key); });
    }
    // A radio control's OnClick runs when a click (or an arrow key) checks it;
    // the button that was checked before is unchecked first without a handler.
    connect(CircuitGroup, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (!checked) return;
        if (id == int(measure::TCircuit::ccParallel))
            RadioButton1Click(RadioButton1);
        else
            RadioButton2Click(RadioButton2);
    });
    connect(RadioGroup1Items, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked) RadioGroup1Click(RadioGroup1);
    });
    WatchRadioArrowKeys();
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

measure::TEntryMode TForm10::EntryMode() const
{
    return measure::TEntryMode(RadioGroup1Items->checkedId());
}

measure::TCircuit TForm10::Circuit() const
{
    return measure::TCircuit(CircuitGroup->checkedId());
}

void TForm10::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LocaleChange) ReadDecimalSeparator();
    QWidget::changeEvent(event);
}
