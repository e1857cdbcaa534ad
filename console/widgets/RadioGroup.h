// A framed group with a caption and one selectable item per line.
#pragma once

#include <QGroupBox>

class QButtonGroup;

class RadioGroup : public QGroupBox {
    Q_OBJECT

public:
    RadioGroup(const QString &caption, const QStringList &items, QWidget *parent = nullptr);

    // Position of the selected item, -1 when none is.
    int itemIndex() const;
    void setItemIndex(int index);
    QWidget *item(int index) const;

private:
    QButtonGroup *m_buttons;
};
