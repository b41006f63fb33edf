// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesignPalette.h"

#include <QPalette>
#include <QWidget>

namespace {

struct TRoleColours {
    QPalette::ColorRole Role;
    QRgb Active;  // also the inactive group's: the window looks the same unfocused
    QRgb Disabled;
};

// The light scheme the window was designed under (Qt's own default colours).
constexpr TRoleColours kDesign[] = {
    {QPalette::WindowText, 0x000000, 0xbebebe},
    {QPalette::Button, 0xefefef, 0xefefef},
    {QPalette::Light, 0xffffff, 0xffffff},
    {QPalette::Midlight, 0xcacaca, 0xcacaca},
    {QPalette::Dark, 0x9f9f9f, 0xbebebe},
    {QPalette::Mid, 0xb8b8b8, 0xb8b8b8},
    {QPalette::Text, 0x000000, 0xbebebe},
    {QPalette::BrightText, 0xffffff, 0xffffff},
    {QPalette::ButtonText, 0x000000, 0xbebebe},
    {QPalette::Base, 0xffffff, 0xefefef},
    {QPalette::Window, 0xefefef, 0xefefef},
    {QPalette::Shadow, 0x767676, 0xb1b1b1},
    {QPalette::Highlight, 0x308cc6, 0x919191},
    {QPalette::HighlightedText, 0xffffff, 0xffffff},
    {QPalette::Link, 0x0000ff, 0x0000ff},
    {QPalette::LinkVisited, 0xff00ff, 0xff00ff},
    {QPalette::AlternateBase, 0xf7f7f7, 0xf7f7f7},
    {QPalette::ToolTipBase, 0xffffdc, 0xffffdc},
    {QPalette::ToolTipText, 0x000000, 0x000000},
    {QPalette::PlaceholderText, 0x000000, 0x000000},
};

} // namespace

void PinDesignPalette(QWidget* form)
{
    QPalette design;
    for (const TRoleColours& colours : kDesign) {
        design.setColor(QPalette::Active, colours.Role, QColor::fromRgb(colours.Active));
        design.setColor(QPalette::Inactive, colours.Role, QColor::fromRgb(colours.Active));
        design.setColor(QPalette::Disabled, colours.Role, QColor::fromRgb(colours.Disabled));
    }
    // The roles the form sets itself (its white window) win; the children's own
    // roles (the result colours) stay theirs and take the rest from the form.
    form->setPalette(form->palette().resolve(design));
}
