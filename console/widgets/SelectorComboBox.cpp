#include "SelectorComboBox.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

SelectorComboBox::SelectorComboBox(QWidget *parent) : QComboBox(parent)
{
    // Slots run in the order they were connected: ours around QComboBox's own
    // editingFinished handler, which selects an item whose caption matches the
    // typed text. That match is not a pick, so it must not end the typed-over state.
    auto *edit = new QLineEdit(this);
    connect(edit, &QLineEdit::editingFinished, this, [this] { m_finishingEdit = true; });
    setLineEdit(edit);
    connect(edit, &QLineEdit::editingFinished, this, [this] { m_finishingEdit = false; });

    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    view()->setTextElideMode(Qt::ElideLeft);
    connect(edit, &QLineEdit::textEdited, this, [this] { m_typedOver = true; });
    connect(this, &QComboBox::activated, this, [this] {
        if (!m_finishingEdit)
            m_typedOver = false;
    });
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

void SelectorComboBox::showPopup()
{
    QAbstractItemView *list = view();
    int wanted = list->sizeHintForColumn(0) + 2 * list->frameWidth();
    if (count() > maxVisibleItems())
        wanted += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list->verticalScrollBar());
    if (const QScreen *shownOn = screen())
        wanted = std::min(wanted, shownOn->availableGeometry().width());
    list->setMinimumWidth(std::max(wanted, width()));
    QComboBox::showPopup();
}
