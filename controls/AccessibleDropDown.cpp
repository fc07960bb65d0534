#include "controls/AccessibleDropDown.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>

#include <QLabel>
#include <QLineEdit>
#include <algorithm>

namespace {

bool hasLabel(const QComboBox *box)
{
    const QWidget *parent = box->parentWidget();
    if (!parent)
        return false;
    const QList<QLabel *> labels = parent->findChildren<QLabel *>(Qt::FindDirectChildrenOnly);
    return std::any_of(labels.begin(), labels.end(),
                       [box](const QLabel *label) { return label->buddy() == box; });
}

class AccessibleDropDown final : public QAccessibleWidget {
public:
    explicit AccessibleDropDown(QComboBox *box)
        : QAccessibleWidget(box, QAccessible::ComboBox)
    {
    }

    // Asked at each query: names and labels may come after the box.
    QString text(QAccessible::Text t) const override
    {
        const QString value =
            box()->isEditable() ? box()->lineEdit()->text() : box()->currentText();
        if (t == QAccessible::Value)
            return value;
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
        if (actionName == showMenuAction() || actionName == pressAction())
            box()->showPopup();
        else
            QAccessibleWidget::doAction(actionName);
    }

private:
    QComboBox *box() const { return static_cast<QComboBox *>(widget()); }
};

QAccessibleInterface *dropDownFactory(const QString &className, QObject *object)
{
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
