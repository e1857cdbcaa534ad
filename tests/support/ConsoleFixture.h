// A shown console window over the recording fake, with helpers that act as a
// user would: real clicks and key presses, and the log read back line by line.
#pragma once

#include "FakeJtagLibrary.h"
#include "LogView.h"
#include "MainWindow.h"
#include "MaskedNumericField.h"

#include <QAbstractButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class ConsoleFixture : public ::testing::Test {
protected:
    void SetUp() override { openWindow(); }
    void TearDown() override { window.reset(); }

    // Builds the window again, after the test has scripted the fake.
    void openWindow()
    {
        window = std::make_unique<TfrmJtagTest>();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // Clicks a button as the user would; a button the user cannot see fails the test.
    void click(QAbstractButton *button)
    {
        ASSERT_TRUE(button->isVisible()) << button->objectName().toStdString() << " is not visible";
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Selects the whole field and types the text over it.
    static void typeInto(MaskedNumericField *field, const QString &text)
    {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, text);
    }

    std::vector<std::string> log() const
    {
        std::vector<std::string> lines;
        for (const QString &line : window->mmoInfo->lines())
            lines.push_back(line.toStdString());
        return lines;
    }
    // Lines logged since the mark.
    std::vector<std::string> logSince(std::size_t mark) const
    {
        const auto all = log();
        return {all.begin() + static_cast<long>(std::min(mark, all.size())), all.end()};
    }
    std::size_t mark() const { return log().size(); }
    std::string lastLine() const { return log().empty() ? std::string{} : log().back(); }

    // Opens row 0 with JTAG_Open, so the device panels are shown.
    void openFirstDevice()
    {
        click(window->btnJTAG_Open);
        ASSERT_TRUE(window->pnlHandles->isVisible());
        fake.forgetCalls();
    }

    FakeJtagLibrary fake;
    std::unique_ptr<TfrmJtagTest> window;
};
