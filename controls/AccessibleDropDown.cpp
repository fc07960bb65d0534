/*
 * Installs, once, an accessibility factory that gives each QComboBox an interface which is also a
 * read-only text interface over its current item. The text is read at each query: from the line
 * edit when the box is editable, else from its current text. The popup view is reported as the
 * only child, and the box is reported as expanded while that view is visible.
 */
#include "controls/AccessibleDropDown.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>

#include <QLabel>
#include <QLineEdit>
#include <algorithm>

namespace {

// Only direct children of the box's parent are searched, so a label placed deeper inside another
// widget does not count as naming the box.
bool hasLabel(const QComboBox *box)
{
    const QWidget *parent = box->parentWidget();
    if (!parent)
        return false;
    const QList<QLabel *> labels = parent->findChildren<QLabel *>(Qt::FindDirectChildrenOnly);
    return std::any_of(labels.begin(), labels.end(),
                       [box](const QLabel *label) { return label->buddy() == box; });
}

// The current item is also the drop-down's text, read-only: what a screen
// reader reads of a closed box over the accessibility bus, which carries no
// value text.
class AccessibleDropDown final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit AccessibleDropDown(QComboBox *box)
        : QAccessibleWidget(box, QAccessible::ComboBox)
    {
    }

    // Hands out the text interface this class also implements; any other kind gets the widget's
    // usual answer.
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // Asked at each query: names and labels may come after the box.
    QString text(QAccessible::Text t) const override
    {
        const QString value = current();
        if (t == QAccessible::Value)
            return value;
        // Only a box with neither an accessible name nor a buddy label falls back to its current
        // item as its name; otherwise the base class supplies the name it was given or the
        // label's.
        if (t == QAccessible::Name && box()->accessibleName().isEmpty() && !hasLabel(box()))
            return value;
        return QAccessibleWidget::text(t);
    }

    // The list it opens, as Qt's own drop-down gives it.
    int childCount() const override { return 1; }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(box()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && child->object() == box()->view() ? 0 : -1;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = box()->view()->isVisible();
        return state;
    }

    QStringList actionNames() const override
    {
        return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &actionName) override
    {
        // Press also opens the list, the same as the show-menu action.
        if (actionName == showMenuAction() || actionName == pressAction())
            box()->showPopup();
        else
            QAccessibleWidget::doAction(actionName);
    }

    QString text(int startOffset, int endOffset) const override
    {
        const QString value = current();
        // Offsets are clamped into the text, with the end kept at or after the start: for "ANSI",
        // (2, 10) gives "SI" and (-3, 1) gives "A".
        startOffset = std::clamp(startOffset, 0, int(value.size()));
        endOffset = std::clamp(endOffset, startOffset, int(value.size()));
        return value.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(current().size()); }
    // Nothing of the text is selected or edited, and no cursor stands in it.
    void selection(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    // One run with no attributes spans the whole text.
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

private:
    QComboBox *box() const { return static_cast<QComboBox *>(widget()); }
    QString current() const
    {
        return box()->isEditable() ? box()->lineEdit()->text() : box()->currentText();
    }
};

QAccessibleInterface *dropDownFactory(const QString &className, QObject *object)
{
    // Returning null for anything that is not a QComboBox widget leaves that object to Qt's other
    // factories; the static cast below relies on this check.
    if (className != QLatin1String("QComboBox") || !object || !object->isWidgetType())
        return nullptr;
    return new AccessibleDropDown(static_cast<QComboBox *>(object));
}

} // namespace

void nameDropDownsByTheirLabels()
{
    static const bool installed = [] {
        QAccessible::installFactory(dropDownFactory);
        return true;
    }();
    Q_UNUSED(installed);
}
