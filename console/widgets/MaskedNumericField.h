// A fixed-width numeric field: exactly N positions, each a digit, a blank,
// "+" or "-". Typing overwrites; a deleted or cut position shows the
// placeholder "0". The value is the whole text shown, placeholders included.
#pragma once

#include "FieldConversion.h"

#include <QLineEdit>

#include <cstdint>
#include <optional>

class MaskedNumericField : public QLineEdit {
    Q_OBJECT

public:
    // startValue is shown right-aligned over placeholders.
    MaskedNumericField(int positions, const QString &startValue, QWidget *parent = nullptr);

    int positions() const { return m_positions; }
    // The edit mask this field follows: N "#" signs, literals kept, placeholder "0".
    QString editMask() const { return QString(m_positions, QLatin1Char('#')) + QStringLiteral(";1;0"); }

    static constexpr QChar Placeholder = QLatin1Char('0');
    static bool acceptsCharacter(QChar c);

    // Editing as the keyboard and the context menu do it.
    void typeText(const QString &text);
    void pasteText(const QString &text);
    void clearSelectionToPlaceholders();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    void replaceRange(int start, const QString &characters);
    void cutToClipboard();
    void pasteFromClipboard();
    void deleteBackward();
    void deleteForward();

    int m_positions;
};

// The field's value by the conversion rule, read at the moment of the call.
inline std::optional<std::int64_t> FieldValue(const MaskedNumericField &field)
{
    return ConvertFieldText(field.text().toStdString());
}
