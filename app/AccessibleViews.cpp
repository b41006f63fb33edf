// SPDX-License-Identifier: GPL-3.0-or-later
#include "AccessibleViews.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>

namespace {

// Gives Qt's accessibility layer custom views of marked group boxes and labels, built by a factory
// on request. The factory checks the widget's class and property, and leaves other objects to Qt.
// The group view keeps no child list: count, lookup by index and reverse lookup each filter the
// widget's children afresh, so they agree as long as nothing moves between calls. The label view
// likewise reads the label's current text on each query.
class TInViewGroup : public QAccessibleWidget {
public:
    explicit TInViewGroup(QGroupBox* group) : QAccessibleWidget(group, QAccessible::Grouping) {}

    QString text(QAccessible::Text t) const override
    {
        const QString text = QAccessibleWidget::text(t);
        if (text.isEmpty() && t == QAccessible::Name) return static_cast<const QGroupBox*>(widget())->title();
        return text;
    }

    int childCount() const override { return int(InView().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> children = InView();
        // The list may have shrunk since the caller asked for the count, so a stale index yields
        // null.
        return index >= 0 && index < children.size() ? QAccessible::queryAccessibleInterface(children[index]) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (child == nullptr) return -1;
        // An object that is no widget casts to null, which is never in the list, so the result is
        // -1.
        return int(InView().indexOf(qobject_cast<QWidget*>(child->object())));
    }

private:
    QList<QWidget*> InView() const
    {
        QList<QWidget*> children;
        for (QObject* object : widget()->children()) {
            auto* w = qobject_cast<QWidget*>(object);
            // Both rectangles are in the group's coordinates. In a group 200 wide, a child at x =
            // 200 is left out, while one at x = 199 still overlaps by a pixel and counts.
            // Visibility isn't tested.
            if (w && !w->isWindow() && widget()->rect().intersects(w->geometry())) children << w;
        }
        return children;
    }
};

// A label read as plain, unselectable text.
class TAnnouncedLabel : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TAnnouncedLabel(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        // The explicit cast matters: the result travels as void*, and the text base lies at
        // another address than the first base.
        return t == QAccessible::TextInterface ? static_cast<QAccessibleTextInterface*>(this)
                                               : QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override
    {
        const QString text = QAccessibleWidget::text(t);
        if (text.isEmpty() && t == QAccessible::Name) return Label()->text();
        return text;
    }

    QString text(int startOffset, int endOffset) const override
    {
        // The end offset is exclusive: 2 and 5 give mid(2, 3), characters 2 to 4.
        return Label()->text().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(Label()->text().size()); }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return {};
    }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }

private:
    // The unchecked cast relies on the constructor taking only a QLabel.
    const QLabel* Label() const { return static_cast<const QLabel*>(widget()); }
};

QAccessibleInterface* AccessibleViewFactory(const QString&, QObject* object)
{
    if (auto* group = qobject_cast<QGroupBox*>(object); group && group->property("listsOnlyChildrenInView").toBool())
        return new TInViewGroup(group);
    if (auto* label = qobject_cast<QLabel*>(object); label && label->property("announcesItsText").toBool())
        return new TAnnouncedLabel(label);
    return nullptr;
}

} // namespace

void InstallAccessibleViews()
{
    // The static initialiser runs once, so repeated calls install one factory; the comma supplies
    // a value because installFactory returns void.
    static const bool installed = (QAccessible::installFactory(AccessibleViewFactory), true);
    Q_UNUSED(installed);
}
