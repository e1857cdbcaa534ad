// Drives a console window as a user would: real clicks and key presses, and
// the log read back line by line. The fixtures over the fake and over the
// real library both build on it.
#pragma once

#include "LogView.h"
#include "MainWindow.h"
#include "MaskedNumericField.h"

#include <QAbstractButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using Lines = std::vector<std::string>;

class WindowDriver : public ::testing::Test {
protected:
    void showWindow()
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
    // The lines one click logged.
    Lines clicked(QAbstractButton *button)
    {
        const std::size_t from = mark();
        click(button);
        return logSince(from);
    }

    // Selects the whole field and types the text over it.
    static void typeInto(MaskedNumericField *field, const QString &text)
    {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, text);
    }

    Lines log() const
    {
        Lines lines;
        for (const QString &line : window->mmoInfo->lines())
            lines.push_back(line.toStdString());
        return lines;
    }
    // Lines logged since the mark.
    Lines logSince(std::size_t mark) const
    {
        const Lines all = log();
        return {all.begin() + static_cast<long>(std::min(mark, all.size())), all.end()};
    }
    std::size_t mark() const { return static_cast<std::size_t>(window->mmoInfo->lines().size()); }
    std::string lastLine() const
    {
        const QStringList &lines = window->mmoInfo->lines();
        return lines.isEmpty() ? std::string{} : lines.back().toStdString();
    }

    std::unique_ptr<TfrmJtagTest> window;
};
