// The console with row 0 open, and the operand controls of the scan panel
// driven as the user drives them.
#pragma once

#include "BitTextField.h"
#include "ConsoleFixture.h"
#include "RadioGroup.h"
#include "SelectorComboBox.h"

#include <QLineEdit>
#include <QPushButton>

class ScanFixture : public ConsoleFixture {
protected:
    void SetUp() override
    {
        ConsoleFixture::SetUp();
        openFirstDevice();
    }

    // Replaces the whole text of a line edit or the write field by typing.
    template <typename Edit>
    static void typeText(Edit *edit, const QString &text)
    {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }
    // Typing over a selector's text leaves no item selected.
    static void typeOver(SelectorComboBox *selector) { typeText(selector->lineEdit(), QStringLiteral("typed")); }

    void selectDataRegister() { QTest::mouseClick(window->rgWriteRegister->item(0), Qt::LeftButton); }

    void clickAs(QPushButton *TfrmJtagTest::*button) { click(window.get()->*button); }
};
