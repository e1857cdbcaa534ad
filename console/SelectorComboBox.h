// A drop-down list with an editable text part. Picking an item selects it;
// typing into the text part leaves no item selected until one is picked again.
#pragma once

#include <QComboBox>

class SelectorComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit SelectorComboBox(QWidget *parent = nullptr);

    // Position of the selected item, -1 when none is.
    int selectedIndex() const;
    void selectItem(int index);

private:
    bool m_typedOver = false;
};
