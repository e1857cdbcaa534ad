/*
 * Stacks radio buttons in a QButtonGroup whose ids are the item positions, so selection is read
 * and set by index.
 */
#include "RadioGroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

RadioGroup::RadioGroup(const QString &caption, const QStringList &items, QWidget *parent)
    : QGroupBox(caption, parent), m_buttons(new QButtonGroup(this))
{
    auto *layout = new QVBoxLayout(this);
    // Tight margins: the items' captions fill the group's fixed width.
    layout->setContentsMargins(2, 2, 0, 2);
    layout->setSpacing(0);
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items[i], this);
        button->setStyleSheet(QStringLiteral("QRadioButton { spacing: 2px; }"));
        m_buttons->addButton(button, i);
        layout->addWidget(button);
    }
}

int RadioGroup::itemIndex() const
{
    return m_buttons->checkedId();
}

void RadioGroup::setItemIndex(int index)
{
    // An index without a button, -1 included, leaves the selection as it is.
    if (QAbstractButton *button = m_buttons->button(index))
        button->setChecked(true);
}

QWidget *RadioGroup::item(int index) const
{
    // Null when the index has no item.
    return m_buttons->button(index);
}
