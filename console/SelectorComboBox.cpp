/*
 * Typing sets a flag that makes selectedIndex answer -1 over the combo box's own index; picking an
 * item or calling selectItem clears it.
 */
#include "SelectorComboBox.h"

#include <QLineEdit>

SelectorComboBox::SelectorComboBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    // textEdited reports user edits only, not programmatic text changes.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { m_typedOver = true; });
    connect(this, &QComboBox::activated, this, [this] { m_typedOver = false; });
}

int SelectorComboBox::selectedIndex() const
{
    return m_typedOver ? -1 : currentIndex();
}

void SelectorComboBox::selectItem(int index)
{
    m_typedOver = false;
    setCurrentIndex(index);
}
