// A drop-down list with an editable text part. Picking an item selects it;
// typing into the text part leaves no item selected until one is picked again.
// A pick is a click or Enter in the open list, or an arrow key or the wheel in
// the closed box; leaving the text part (Enter, focus moving on) never picks,
// even when the typed text equals an item's caption. The open list is as wide
// as its widest item within the screen, and elides a longer one at its start,
// so names that differ at their end stay apart.
#pragma once

#include <QComboBox>

class SelectorComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit SelectorComboBox(QWidget *parent = nullptr);

    // Position of the selected item, -1 when none is.
    int selectedIndex() const;
    void selectItem(int index);

    void showPopup() override;

private:
    bool m_typedOver = false;
    // True while the text part reports that editing finished: QComboBox then
    // looks the text up among the items and reports a match as activated.
    bool m_finishingEdit = false;
};
